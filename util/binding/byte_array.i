/*
 * byte_array.i --
 *
 *	The block copies between typed vectors and byte arrays.  They take
 *	the interpreter, so the script's first argument is argument 2 in
 *	conversion messages.  A refused range is a Tcl error; success
 *	returns the integer 0.
 */

%{
#include "byte_array.h"
%}

%typemap(out) int ruvexByteArray2Vector, int ruvexVector2ByteArray {
    if ($1 != TCL_OK) {
        SWIG_fail;
    }
    Tcl_SetObjResult(interp, Tcl_NewIntObj($1));
}

int ruvexByteArray2Vector(Tcl_Interp *interp, Tcl_Obj *src, void *dest, int numBytes,
                          int srcOff, int destOff);
int ruvexVector2ByteArray(Tcl_Interp *interp, const void *src, Tcl_Obj *dest, int numBytes,
                          int srcOff, int destOff);

%clear Tcl_Interp *interp;
