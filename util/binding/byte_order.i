/*
 * byte_order.i --
 *
 *	The host byte-order test and the big-endian encoders and decoders.
 */
