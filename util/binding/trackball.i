/*
 * trackball.i --
 *
 *	The virtual trackball.
 */
