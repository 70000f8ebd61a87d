/*
 * byte_array.cpp --
 *
 *	Block copies between typed vectors and byte arrays.
 */

#include "byte_array.h"

#include <cstdio>
#include <cstring>

namespace {

/*
 * Whether numBytes bytes at offset lie inside a byte array of length
 * bytes; if not, leaves the reason in the interpreter's result.
 */
bool rangeFits(Tcl_Interp *interp, const char *command, const char *offName, int offset,
               int numBytes, int length)
{
    char message[200];

    // Tested before the count, so a negative offset fails even when there is nothing to copy.
    if (offset < 0) {
        std::snprintf(message, sizeof(message), "%s() failed: %s %d is negative", command,
                      offName, offset);
    } else if (numBytes > 0
               && static_cast<long long>(offset) + numBytes > static_cast<long long>(length)) {
        // The sum above is taken in 64 bits, so an offset near INT_MAX cannot wrap past the test.
        // With a 10-byte array and offset 8, 2 bytes end at 10 and fit, while 4 would end at 12
        // and fail.
        std::snprintf(message, sizeof(message),
                      "%s() failed: %d bytes at %s %d run past the end of the %d-byte array",
                      command, numBytes, offName, offset, length);
    } else {
        return true;
    }
    // Without an interpreter the false return is the only sign of failure.
    if (interp) {
        Tcl_AppendResult(interp, message, (char *) nullptr);
        Tcl_SetErrorCode(interp, "RUVEX", "BYTEARRAY", "RANGE", (char *) nullptr);
    }
    return false;
}

// A null vector is an error only when there are bytes to copy; otherwise it is never dereferenced.
bool vectorGiven(Tcl_Interp *interp, const char *command, const char *name, const void *vector,
                 int numBytes)
{
    if (vector || numBytes <= 0) {
        return true;
    }
    if (interp) {
        Tcl_AppendResult(interp, command, "() failed: ", name, " is NULL", (char *) nullptr);
        Tcl_SetErrorCode(interp, "RUVEX", "BYTEARRAY", "NULL", (char *) nullptr);
    }
    return false;
}

}  // namespace

int ruvexVector2ByteArray(Tcl_Interp *interp, const void *src, Tcl_Obj *dest, int numBytes,
                          int srcOff, int destOff)
{
    int length;
    // Gives the value's internal storage, not a copy, so writing through this pointer changes dest
    // itself.
    unsigned char *bytes = Tcl_GetByteArrayFromObj(dest, &length);

    // Both checks come before the first write, and the second is skipped once the first fails, so
    // dest stays untouched and just one message is appended.
    if (!rangeFits(interp, "ruvexVector2ByteArray", "destOff", destOff, numBytes, length)
            || !vectorGiven(interp, "ruvexVector2ByteArray", "src", src, numBytes)) {
        return TCL_ERROR;
    }
    if (numBytes > 0) {
        std::memmove(bytes + destOff, static_cast<const unsigned char *>(src) + srcOff,
                     static_cast<size_t>(numBytes));
        // Must follow the write: a cached string form would otherwise still show the old bytes.
        Tcl_InvalidateStringRep(dest);
    }
    return TCL_OK;
}

int ruvexByteArray2Vector(Tcl_Interp *interp, Tcl_Obj *src, void *dest, int numBytes, int srcOff,
                          int destOff)
{
    int length;
    const unsigned char *bytes = Tcl_GetByteArrayFromObj(src, &length);

    if (!rangeFits(interp, "ruvexByteArray2Vector", "srcOff", srcOff, numBytes, length)
            || !vectorGiven(interp, "ruvexByteArray2Vector", "dest", dest, numBytes)) {
        return TCL_ERROR;
    }
    // The source value is only read here, so its string form stays valid and is kept.
    if (numBytes > 0) {
        std::memmove(static_cast<unsigned char *>(dest) + destOff, bytes + srcOff,
                     static_cast<size_t>(numBytes));
    }
    return TCL_OK;
}
