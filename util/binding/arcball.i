/*
 * arcball.i --
 *
 *	The ArcBallStruct record and the arcball.
 */
