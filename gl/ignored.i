/*
 * ignored.i --
 *
 *	Functions GL/gl.h and GL/glu.h declare but libGL and libGLU do not
 *	export: a command for them could not be linked.
 */

%ignore glBlendEquationSeparateATI;
