/*
 * vecmath.i --
 *
 *	The vector and matrix math.
 */
