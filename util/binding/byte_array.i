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

/*
 * The vector side must hold the bytes copied, as the byte-array side
 * must; the byte array's own refusals come first, from the operation.
 */
%{
static int
RuvexByteArrayFits(Tcl_Obj *bytes, int offset, int count)
{
    int length;
    Tcl_GetByteArrayFromObj(bytes, &length);
    return offset >= 0 && (long long) offset + count <= (long long) length;
}
%}
%exception ruvexByteArray2Vector {
    if (arg4 > 0 && RuvexByteArrayFits(arg2, arg5, arg4)
            && RuvexCheckOffsetBytes(interp, arg3, arg6, arg4, "$symname", 3) != TCL_OK) {
        SWIG_fail;
    }
    $action
}
%exception ruvexVector2ByteArray {
    if (arg4 > 0 && RuvexByteArrayFits(arg3, arg6, arg4)
            && RuvexCheckOffsetBytes(interp, arg2, arg5, arg4, "$symname", 2) != TCL_OK) {
        SWIG_fail;
    }
    $action
}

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
