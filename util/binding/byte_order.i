/*
 * byte_order.i --
 *
 *	The host byte-order test and the big-endian encoders and decoders.
 */

%{
#include "byte_order.h"
%}

/* Every buffer is read or written: "NULL" is refused. */
%ruvex_nonnull(Int8 buf[ANY])
%ruvex_nonnull(const Int8 buf[ANY])

%include "byte_order.h"

%clear Int8 buf[ANY], const Int8 buf[ANY];
