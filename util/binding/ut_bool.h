/*
 * ut_bool.h --
 *
 *	The libraries' boolean.  Scripts see it as the integers 0 and 1 and
 *	as the global variables UT_False and UT_True.
 */

#ifndef RUVEX_UT_BOOL_H
#define RUVEX_UT_BOOL_H

typedef enum UT_Bool { UT_False = 0, UT_True = 1 } UT_Bool;

#endif /* RUVEX_UT_BOOL_H */
