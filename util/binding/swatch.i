/*
 * swatch.i --
 *
 *	The SwatchStruct record and the stopwatch.
 */
