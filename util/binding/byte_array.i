/*
 * byte_array.i --
 *
 *	The block copies between typed vectors and byte arrays.
 */
