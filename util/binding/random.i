/*
 * random.i --
 *
 *	The RandomGenStruct record and the random generator.
 */
