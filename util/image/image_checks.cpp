/*
 * image_checks.cpp --
 *
 *	The argument checks of the image operations (see image_checks.h).
 */

#include "image_checks.h"
#include "tk_present.h"

#include <cstdio>

namespace {

// Turns a bad argument into a Tcl error before an image operation touches memory. A check returns
// at once when its value is acceptable; otherwise it formats a message in a stack buffer and hands
// it, with a short detail word, to refuse, which fills the interpreter and gives back the
// TCL_ERROR that the check returns. The photo lookup works differently: it requires Tk first and
// only then searches by name.
int refuse(Tcl_Interp *interp, const char *detail, const char *message)
{
    if (interp != nullptr) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(message, -1));
        Tcl_SetErrorCode(interp, "RUVEX", "IMAGE", detail, static_cast<char *>(nullptr));
    }
    // A null interp loses only the message and error code; the caller is still refused.
    return TCL_ERROR;
}

}  // namespace

int ruvexImageCheckSize(Tcl_Interp *interp, const char *command, const char *name, int value)
{
    char message[200];

    if (value >= 0) {
        return TCL_OK;
    }
    std::snprintf(message, sizeof(message), "%s() failed: %s %d is negative", command, name, value);
    return refuse(interp, "SIZE", message);
}

int ruvexImageCheckChannel(Tcl_Interp *interp, const char *command, const char *name, int chan,
                           int count)
{
    char message[200];

    // A count of 0 or less lets no channel pass, so success also tells the caller that count is at
    // least 1.
    if (chan >= 0 && chan < count) {
        return TCL_OK;
    }
    std::snprintf(message, sizeof(message),
                  "%s() failed: %s %d is not a channel of a %d-channel vector", command, name,
                  chan, count);
    return refuse(interp, "CHANNEL", message);
}

int ruvexImageCheckNumChans(Tcl_Interp *interp, const char *command, int numChans)
{
    char message[200];

    if (numChans >= 1 && numChans <= 4) {
        return TCL_OK;
    }
    std::snprintf(message, sizeof(message), "%s() failed: numChans %d is not 1 to 4", command,
                  numChans);
    return refuse(interp, "NUMCHANS", message);
}

int ruvexImageCheckVector(Tcl_Interp *interp, const char *command, const char *name,
                          const void *vector)
{
    char message[200];

    if (vector != nullptr) {
        return TCL_OK;
    }
    std::snprintf(message, sizeof(message), "%s() failed: %s is NULL", command, name);
    return refuse(interp, "NULL", message);
}

Tk_PhotoHandle ruvexImageFindPhoto(Tcl_Interp *interp, const char *command, const char *name)
{
    if (ruvexRequireTk(interp, command) != TCL_OK) {
        return nullptr;
    }
    // Reached only after ruvexRequireTk succeeds, which rules out a null interp and, in a stubs
    // build, means the table this call goes through is bound.
    Tk_PhotoHandle photo = Tk_FindPhoto(interp, name);
    if (photo == nullptr) {
        Tcl_AppendResult(interp, "cannot find photo image: ", name, static_cast<char *>(nullptr));
    }
    return photo;
}
