/*
 * model.i --
 *
 *	The four model records and the model library.
 */
