/*
 * shapes.i --
 *
 *	The primitive shapes.
 */
