/*
 * byte_order.i --
 *
 *	The host byte-order test and the big-endian encoders and decoders.
 */

%{
#include "byte_order.h"
%}

/* Every buffer is read or written: "NULL" and a too short block are refused. */
%ruvex_extent(Int8 buf[ANY], $1_dim0)
%ruvex_extent(const Int8 buf[ANY], $1_dim0)

%include "byte_order.h"

%clear Int8 buf[ANY], const Int8 buf[ANY];
