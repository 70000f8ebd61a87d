/*
 * byte_order.i --
 *
 *	The host byte-order test and the big-endian encoders and decoders.
 */

%{
#include "byte_order.h"
%}

/*
 * Every buffer is read or written: "NULL" and a too short block are
 * refused.  A decoder's buffer may also be a list of byte values
 * (-128 .. 127, as GLbyte_setitem takes them).
 */
%ruvex_extent(Int8 buf[ANY], $1_dim0)
%ruvex_input(const Int8 buf[ANY], $1_dim0, SWIGTYPE_p_signed_char, RUVEX_STORE_SCHAR, 1)

%include "byte_order.h"

%clear Int8 buf[ANY], const Int8 buf[ANY];
