/*
 * image.i --
 *
 *	photo and image-vector commands and the fractal generator.
 */
