/*
 * offscreen.cpp --
 *
 *	The ruvexglContext command: offscreen OpenGL contexts for scripts
 *	that have no display (context_egl.h).
 *
 *	    ruvexglContext create ?name? ?option value ...?
 *	    ruvexglContext names
 *	    name configure|cget|makecurrent|read|write|snapshot|destroy ...
 *
 *	The options mirror the widget's: one table drives parsing, defaults,
 *	`configure` listing and `cget`.  Those that choose the config or the
 *	context can only be given at creation, as a toplevel's -visual can.
 *	A context's command owns its record; deleting the command (destroy,
 *	rename to "", the interpreter's end) is the one way it goes.
 */

#include <tcl.h>

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "context_egl.h"
#include "debug_output.h"
#include "offscreen.h"

namespace {

// The values index profileNames, so the two must keep the same order: SetOption stores the index
// it finds there and OptionValue turns it back into the word. PROFILE_CORE is also what
// CreateSubcommand compares with to fill wants.core.
enum Profile { PROFILE_COMPATIBILITY, PROFILE_CORE };
const char *const profileNames[] = {"compatibility", "core", NULL};

/* What the options hold.  Text options keep their value object. */
struct Options {
    // SetOption lets neither go below 1. They are the frame's size as ReadWholeFrame and GetRegion
    // take it, so they must change only together with a successful RgEglResize.
    int width, height;
    // Each Tcl_Obj field holds one reference of its own. A plain struct copy therefore needs
    // CopyOptions to add references, or must hand them over with the source left unfreed.
    Tcl_Obj *glVersion;
    int profile;
    int debugContext;
    Tcl_Obj *debugProc;
    int samples;
    int depth, stencil, alpha;
    // Holds the name as it was given, not a link to the other context. It is looked up once, at
    // creation, and afterwards only listed.
    Tcl_Obj *shareContext;
};

// The kind decides both the check in SetOption and the type of the field behind the offset:
// KIND_TEXT means a Tcl_Obj pointer, every other kind an int. A row whose kind and field disagree
// would make IntField or TextField access the wrong type.
enum Kind { KIND_SIZE, KIND_COUNT, KIND_BOOLEAN, KIND_TEXT, KIND_PROFILE };

/* Options that only creation may give. */
const int CREATE_ONLY = 1;

// One row describes one option for parsing, defaults and listing alike. The default is text and
// goes through SetOption like a script's value, so it must pass the same checks.
struct OptionSpec {
    const char *name, *dbName, *dbClass, *defaultValue;
    Kind kind;
    size_t offset;
    int flags;
};

/* In the order `configure` lists them. */
const OptionSpec optionSpecs[] = {
    {"-width", "width", "Width", "256", KIND_SIZE, offsetof(Options, width), 0},
    {"-height", "height", "Height", "256", KIND_SIZE, offsetof(Options, height), 0},
    {"-glversion", "glVersion", "GlVersion", "", KIND_TEXT, offsetof(Options, glVersion),
     CREATE_ONLY},
    {"-profile", "profile", "Profile", "compatibility", KIND_PROFILE,
     offsetof(Options, profile), CREATE_ONLY},
    {"-debugcontext", "debugContext", "DebugContext", "false", KIND_BOOLEAN,
     offsetof(Options, debugContext), CREATE_ONLY},
    {"-debugproc", "debugproc", "Debugproc", "", KIND_TEXT, offsetof(Options, debugProc), 0},
    {"-samples", "samples", "Samples", "0", KIND_COUNT, offsetof(Options, samples), CREATE_ONLY},
    {"-depth", "depth", "Depth", "false", KIND_BOOLEAN, offsetof(Options, depth), CREATE_ONLY},
    {"-stencil", "stencil", "Stencil", "false", KIND_BOOLEAN, offsetof(Options, stencil),
     CREATE_ONLY},
    {"-alpha", "alpha", "Alpha", "false", KIND_BOOLEAN, offsetof(Options, alpha), CREATE_ONLY},
    {"-sharecontext", "shareContext", "ShareContext", "", KIND_TEXT,
     offsetof(Options, shareContext), CREATE_ONLY},
};
const int optionCount = (int) (sizeof(optionSpecs) / sizeof(optionSpecs[0]));

/* More samples than any driver offers is a mistake, not a wish. */
const int SAMPLES_MAX = 64;

struct Interp;

/* One offscreen context: the record its command owns. */
struct Offscreen {
    // DeliverDebug is handed only the record, so the interpreter to run the script in has to be
    // kept here.
    Tcl_Interp *interp;
    // The token follows the command through a rename, so the name is asked for from it each time
    // instead of being stored.
    Tcl_Command token;
    // Lets DeleteContext reach the list it must unlink from with nothing but the record in hand.
    Interp *owner;
    Offscreen *next;		/* in owner's list, oldest first */
    Options options;
    RgEglContext *egl;		/* NULL once the command is being deleted */
    PelmDebugSink *debug;	/* a debug context's messages, or NULL */
};

/* Per interpreter: the contexts made there and the next generated name. */
struct Interp {
    Offscreen *first;
    // Starts at 1 and only grows, so the number of a destroyed context is not handed out again.
    int nextNumber;
};

// The key under which InterpData keeps the one Interp of each interpreter.
const char *const ASSOC_KEY = "ruvexglContext";

// Returns TCL_ERROR so that a caller can report and leave in one statement. The interpreter must
// not be NULL here, which matters to SetDefaults, since it calls SetOption without one.
int
Error(Tcl_Interp *interp, const char *code, const std::string &message)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), -1));
    Tcl_SetErrorCode(interp, "RUVEX", "GL", "CONTEXT", code, (char *) NULL);
    return TCL_ERROR;
}

int
WrongArgs(Tcl_Interp *interp, Tcl_Obj *command, const char *usage)
{
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("wrong # args: should be \"%s %s\"",
                                           Tcl_GetString(command), usage));
    Tcl_SetErrorCode(interp, "TCL", "WRONGARGS", (char *) NULL);
    return TCL_ERROR;
}

/* --- options -------------------------------------------------------------------- */

int &
IntField(Options *options, const OptionSpec &spec)
{
    // The offset counts bytes, hence the step through char *. Valid only for rows whose kind is
    // not KIND_TEXT.
    return *reinterpret_cast<int *>(reinterpret_cast<char *>(options) + spec.offset);
}

// Gives a reference to the pointer itself, so callers can replace or clear the field. Reference
// counts are left to them. Valid only for KIND_TEXT rows.
Tcl_Obj *&
TextField(Options *options, const OptionSpec &spec)
{
    return *reinterpret_cast<Tcl_Obj **>(reinterpret_cast<char *>(options) + spec.offset);
}

// Names must match in full: -wid is refused, unlike a subcommand, which may be shortened. The row
// returned lives in the static table and is never freed.
const OptionSpec *
FindOption(Tcl_Interp *interp, Tcl_Obj *name)
{
    const char *text = Tcl_GetString(name);

    for (const OptionSpec &spec : optionSpecs) {
        if (strcmp(spec.name, text) == 0) {
            return &spec;
        }
    }
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("unknown option \"%s\"", text));
    Tcl_SetErrorCode(interp, "RUVEX", "GL", "CONTEXT", "OPTION", text, (char *) NULL);
    return NULL;
}

/* "" or "major.minor", each of one or two digits, major at least 1. */
bool
ParseGlVersion(const char *text, int *major, int *minor)
{
    *major = *minor = 0;
    // An empty text succeeds with 0 and 0, which is how "no version asked for" reaches
    // RgEglCreate.
    if (text[0] == '\0') {
        return true;
    }
    // Works on a local pair so that a text refused halfway leaves 0 and 0 in the results. For
    // "4.10" the first pass reads 4 and steps over the dot, the second reads 10, and p then stands
    // at the end.
    int parts[2] = {0, 0};
    const char *p = text;
    for (int i = 0; i < 2; i++) {
        int digits = 0;
        while (isdigit((unsigned char) *p)) {
            // Two digits at most also keeps the sum far from overflow: "123.0" is refused at its
            // third digit.
            if (++digits > 2) {
                return false;
            }
            parts[i] = parts[i] * 10 + (*p++ - '0');
        }
        // The dot is required, and consumed, only after the first number: "3" fails here because
        // the end of the text stands where the dot should be, and "3." fails in the second pass
        // with no digits.
        if (digits == 0 || (i == 0 && *p++ != '.')) {
            return false;
        }
    }
    // Refuses trailing text such as "3.3x" and a major of zero such as "0.9".
    if (*p != '\0' || parts[0] < 1) {
        return false;
    }
    *major = parts[0];
    *minor = parts[1];
    return true;
}

/* Converts value into the option's field of options; TCL_ERROR with the
 * message and {RUVEX GL CONTEXT VALUE} when it does not fit. */
int
SetOption(Tcl_Interp *interp, const OptionSpec &spec, Tcl_Obj *value, Options *options)
{
    const char *name = spec.name;
    int number = 0;

    switch (spec.kind) {
    case KIND_SIZE:
    case KIND_COUNT:
        // The conversions get a NULL interpreter, so Tcl leaves no message of its own and Error
        // alone sets the result and error code.
        if (Tcl_GetIntFromObj(NULL, value, &number) != TCL_OK) {
            return Error(interp, "VALUE", std::string(name) + ": expected integer but got \""
                                              + Tcl_GetString(value) + "\"");
        }
        if (spec.kind == KIND_SIZE && number < 1) {
            return Error(interp, "VALUE", std::string(name) + ": the size must be at least 1, not "
                                              + std::to_string(number));
        }
        // Both ends are allowed: 0 and 64 pass, -1 and 65 do not. Zero is the default.
        if (spec.kind == KIND_COUNT && (number < 0 || number > SAMPLES_MAX)) {
            return Error(interp, "VALUE", std::string(name) + ": expected 0 to "
                                              + std::to_string(SAMPLES_MAX) + " but got "
                                              + std::to_string(number));
        }
        IntField(options, spec) = number;
        return TCL_OK;
    case KIND_BOOLEAN:
        if (Tcl_GetBooleanFromObj(NULL, value, &number) != TCL_OK) {
            return Error(interp, "VALUE", std::string(name) + ": expected boolean value but got \""
                                              + Tcl_GetString(value) + "\"");
        }
        IntField(options, spec) = number;
        return TCL_OK;
    case KIND_PROFILE:
        // TCL_EXACT refuses shortened words, so "comp" is an error. The index stored is the
        // Profile value.
        if (Tcl_GetIndexFromObj(NULL, value, profileNames, "profile", TCL_EXACT, &number)
            != TCL_OK) {
            return Error(interp, "VALUE", std::string(name) + ": bad profile \""
                                              + Tcl_GetString(value)
                                              + "\": must be compatibility or core");
        }
        IntField(options, spec) = number;
        return TCL_OK;
    case KIND_TEXT: {
        // Recognises -glversion by its place, the third row of optionSpecs. A row added or moved
        // ahead of it must change this index, or the version check would fall on another option.
        // Other texts are taken as they come.
        if (&spec == &optionSpecs[2]) {
            int major, minor;
            if (!ParseGlVersion(Tcl_GetString(value), &major, &minor)) {
                return Error(interp, "VALUE", std::string(name) + ": expected \"\" or"
                             " major.minor, such as 3.3, but got \"" + Tcl_GetString(value) + "\"");
            }
        }
        Tcl_Obj *&field = TextField(options, spec);
        // The new value is held before the old one is released. When both are the same object, the
        // opposite order could free it before it is stored.
        Tcl_IncrRefCount(value);
        if (field != NULL) {
            Tcl_DecrRefCount(field);
        }
        field = value;
        return TCL_OK;
    }
    }
    return TCL_OK;
}

void
SetDefaults(Options *options)
{
    // Clears the text pointers first, because SetOption releases whatever non-NULL pointer it
    // finds in a text field.
    memset(options, 0, sizeof(*options));
    for (const OptionSpec &spec : optionSpecs) {
        Tcl_Obj *value = Tcl_NewStringObj(spec.defaultValue, -1);
        // This reference covers the call alone. A text option has taken its own by the time it is
        // dropped; for the other kinds the object is freed there.
        Tcl_IncrRefCount(value);
        // Passing no interpreter is possible only because every default in the table converts
        // without error. A new row with a default that SetOption refuses would make Error write to
        // a NULL interpreter.
        SetOption(NULL, spec, value, options);
        Tcl_DecrRefCount(value);
    }
}

/* A copy that holds its own references to the text values. */
void
CopyOptions(Options *to, const Options *from)
{
    *to = *from;
    // After the struct copy both sides point at the same text objects, so each needs one more
    // reference before FreeOptions may be called on either side.
    for (const OptionSpec &spec : optionSpecs) {
        if (spec.kind == KIND_TEXT && TextField(to, spec) != NULL) {
            Tcl_IncrRefCount(TextField(to, spec));
        }
    }
}

void
FreeOptions(Options *options)
{
    for (const OptionSpec &spec : optionSpecs) {
        if (spec.kind == KIND_TEXT && TextField(options, spec) != NULL) {
            Tcl_DecrRefCount(TextField(options, spec));
            // Clearing the pointer makes a second FreeOptions on the same struct harmless.
            TextField(options, spec) = NULL;
        }
    }
}

Tcl_Obj *
OptionValue(Options *options, const OptionSpec &spec)
{
    // A text option yields the stored object itself, still owned by the options, while the others
    // yield a new object. Callers must therefore hand the value to a result or a list and not
    // release it. Booleans come back as 0 or 1, whatever word was given.
    switch (spec.kind) {
    case KIND_TEXT:
        return TextField(options, spec);
    case KIND_PROFILE:
        return Tcl_NewStringObj(profileNames[IntField(options, spec)], -1);
    default:
        return Tcl_NewIntObj(IntField(options, spec));
    }
}

/* {name dbName dbClass default value}, as Tk lists an option. */
Tcl_Obj *
OptionInfo(Options *options, const OptionSpec &spec)
{
    // The list takes its own reference to each element, including the stored text object, so
    // nothing is released here.
    Tcl_Obj *info[5] = {
        Tcl_NewStringObj(spec.name, -1), Tcl_NewStringObj(spec.dbName, -1),
        Tcl_NewStringObj(spec.dbClass, -1), Tcl_NewStringObj(spec.defaultValue, -1),
        OptionValue(options, spec)
    };
    return Tcl_NewListObj(5, info);
}

/*
 * Applies option-value pairs to options, left to right.  After creation
 * (created true) the options of CREATE_ONLY are refused.  On error
 * options may be half changed: callers work on a copy.
 */
int
ParseOptions(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], Options *options,
             bool created)
{
    // Steps over pairs, so an odd count shows up as a last name with no value. Given "-width 64
    // -height", the width is already set in options when the error is raised. An option given
    // twice keeps its last value.
    for (int i = 0; i < objc; i += 2) {
        const OptionSpec *spec = FindOption(interp, objv[i]);
        if (spec == NULL) {
            return TCL_ERROR;
        }
        if (i + 1 >= objc) {
            return Error(interp, "VALUE", std::string("value for \"") + spec->name
                                              + "\" missing");
        }
        // Refused by name, before the value is looked at, so even giving the present value again
        // is an error.
        if (created && (spec->flags & CREATE_ONLY)) {
            return Error(interp, "READONLY", std::string("can't modify ") + spec->name
                                                 + " option after the context is created");
        }
        if (SetOption(interp, *spec, objv[i + 1], options) != TCL_OK) {
            return TCL_ERROR;
        }
    }
    return TCL_OK;
}

/* --- records ---------------------------------------------------------------------- */

void
DeleteInterpData(ClientData clientData, Tcl_Interp *)
{
    /* Every context's command is gone by now, and with it its record. */
    ckfree(static_cast<Interp *>(clientData));
}

// Makes the record on first use, so callers never see NULL. Memory comes from ckalloc because
// DeleteInterpData returns it with ckfree.
Interp *
InterpData(Tcl_Interp *interp)
{
    Interp *data = static_cast<Interp *>(Tcl_GetAssocData(interp, ASSOC_KEY, NULL));
    if (data == NULL) {
        data = static_cast<Interp *>(ckalloc(sizeof(Interp)));
        data->first = NULL;
        data->nextNumber = 1;
        Tcl_SetAssocData(interp, ASSOC_KEY, DeleteInterpData, data);
    }
    return data;
}

int InstanceCommand(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);

/* The live context a command of this interpreter is, or NULL. */
Offscreen *
FindContext(Tcl_Interp *interp, const char *name)
{
    Tcl_CmdInfo info;

    // A command counts as a context when InstanceCommand is its procedure, whatever its name, so a
    // renamed context is found under its new name and an unrelated command is not mistaken for
    // one.
    if (Tcl_GetCommandInfo(interp, name, &info) && info.objProc == InstanceCommand) {
        Offscreen *context = static_cast<Offscreen *>(info.objClientData);
        // A record whose deletion has begun has no egl left to share.
        return context->egl != NULL ? context : NULL;
    }
    return NULL;
}

void
FreeRecord(char *block)
{
    // Runs once nothing preserves the record any longer. The record came from calloc, hence free
    // and not ckfree.
    Offscreen *context = reinterpret_cast<Offscreen *>(block);
    FreeOptions(&context->options);
    free(context);
}

/* The command's delete procedure: the one way a context goes. */
void
DeleteContext(ClientData clientData)
{
    Offscreen *context = static_cast<Offscreen *>(clientData);

    // Walks the links rather than the records, so taking out the first context needs no special
    // case: link then points at owner->first itself.
    for (Offscreen **link = &context->owner->first; *link != NULL; link = &(*link)->next) {
        if (*link == context) {
            *link = context->next;
            break;
        }
    }
    // The sink lets go of the record before the context is torn down, but is itself freed only
    // after RgEglDestroy.
    if (context->debug != NULL) {
        PelmDebugSinkForget(context->debug, context);
    }
    RgEglDestroy(context->egl);
    // Marks the record as dead for those who may still hold it: FindContext and DeliverDebug both
    // test this field.
    context->egl = NULL;
    if (context->debug != NULL) {
        /* After the context: no message can reach the sink any more. */
        PelmDebugSinkFree(context->debug);
        context->debug = NULL;
    }
    // The record may still be in use further up the stack, by InstanceCommand running destroy or
    // by DeliverDebug whose script deleted the command. Tcl then delays FreeRecord until the last
    // Tcl_Release.
    Tcl_EventuallyFree(context, FreeRecord);
}

/*
 * A message of a debug context: "script name source type id severity
 * message" at the global level, the interpreter's result and error state
 * kept (it runs between the commands of the script that made the call).
 * A failing script goes to the background error handler and is dropped
 * until -debugproc is set again, as a widget's is.
 */
void
DeliverDebug(ClientData clientData, const PelmDebugMessage *message)
{
    Offscreen *context = static_cast<Offscreen *>(clientData);
    Tcl_Obj *script = context->options.debugProc;

    // An empty -debugproc, the default, means that messages are dropped.
    if (context->egl == NULL || script == NULL || Tcl_GetCharLength(script) == 0) {
        return;
    }
    Tcl_Interp *interp = context->interp;
    // The words are appended to a duplicate, since the option's own object may be shared and must
    // keep the text that cget reports.
    Tcl_Obj *command = Tcl_DuplicateObj(script);
    Tcl_IncrRefCount(command);
    Tcl_Obj *name = Tcl_NewObj();
    Tcl_IncrRefCount(name);
    Tcl_GetCommandFullName(interp, context->token, name);
    Tcl_AppendToObj(command, " ", 1);
    Tcl_AppendObjToObj(command, name);
    /* %lu: Tcl's own %u widens a value of 2^31 or more with its sign. */
    Tcl_AppendPrintfToObj(command, " %lu %lu %lu %lu ", (unsigned long) message->source,
                          (unsigned long) message->type, (unsigned long) message->id,
                          (unsigned long) message->severity);
    // A list of one element gives the message the quoting it needs to arrive as a single argument:
    // the text "a b" is appended as {a b}. Appended bare, its spaces and brackets would be parsed
    // as script.
    Tcl_Obj *text = Tcl_NewListObj(0, NULL);
    Tcl_IncrRefCount(text);
    Tcl_ListObjAppendElement(NULL, text, Tcl_NewStringObj(message->text, -1));
    Tcl_AppendObjToObj(command, text);
    Tcl_DecrRefCount(name);
    Tcl_DecrRefCount(text);

    // The script may destroy this context or delete the interpreter, and both are still used after
    // it returns.
    Tcl_Preserve(context);
    Tcl_Preserve(interp);
    // The message can arrive while another command is building its result, so the state is put
    // aside here and put back after the script, whether that failed or not.
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    int code = Tcl_EvalObjEx(interp, command, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(command);
    if (code != TCL_OK) {
        if (context->options.debugProc == script) {
            Tcl_DecrRefCount(script);
            // An empty object takes the script's place rather than NULL, because cget and
            // configure hand the field to Tcl as a value.
            context->options.debugProc = Tcl_NewObj();
            Tcl_IncrRefCount(context->options.debugProc);
        }
        // Has to come before the state is restored, since it takes the error from the
        // interpreter's present result. Any code but TCL_OK counts as a failure, a stray break
        // included.
        Tcl_BackgroundException(interp, code);
    }
    Tcl_RestoreInterpState(interp, state);
    Tcl_Release(interp);
    Tcl_Release(context);
}

/* The name given, or the next free ruvexglContextN. */
std::string
NewName(Tcl_Interp *interp, Interp *data, Tcl_Obj *given)
{
    // A given name is returned untested; CreateSubcommand refuses an empty or taken one.
    if (given != NULL) {
        return Tcl_GetString(given);
    }
    Tcl_CmdInfo info;
    std::string name;
    // Counts on past names that are in use: if a script already has ::ruvexglContext1, the first
    // generated name is ruvexglContext2. The test looks in the global namespace, where Tcl creates
    // a command whose name has no qualifier.
    do {
        name = "ruvexglContext" + std::to_string(data->nextNumber++);
    } while (Tcl_GetCommandInfo(interp, ("::" + name).c_str(), &info));
    return name;
}

int
CreateSubcommand(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    /* ruvexglContext create ?name? ?option value ...? */
    int first = 2;
    Tcl_Obj *given = NULL;
    // A third word starting with a dash begins the options, so a context cannot be given such a
    // name. An empty word does count as a name and is refused further down.
    if (objc > 2 && Tcl_GetString(objv[2])[0] != '-') {
        given = objv[2];
        first = 3;
    }
    Interp *data = InterpData(interp);
    Options options;
    // From here on options holds references, so every way out must either call FreeOptions or pass
    // them to the record.
    SetDefaults(&options);
    if (ParseOptions(interp, objc - first, objv + first, &options, false) != TCL_OK) {
        FreeOptions(&options);
        return TCL_ERROR;
    }
    std::string name = NewName(interp, data, given);
    if (name.empty()) {
        FreeOptions(&options);
        return Error(interp, "NAME", "a context's name must not be empty");
    }
    Tcl_CmdInfo existing;
    // Tcl_CreateObjCommand would silently replace a command of the same name, deleting it, so the
    // name is checked first, before any EGL work is done.
    if (Tcl_GetCommandInfo(interp, name.c_str(), &existing)) {
        FreeOptions(&options);
        return Error(interp, "EXISTS", "command \"" + name + "\" already exists");
    }
    RgEglContext *share = NULL;
    const char *shareName = Tcl_GetString(options.shareContext);
    if (shareName[0] != '\0') {
        Offscreen *other = FindContext(interp, shareName);
        if (other == NULL) {
            FreeOptions(&options);
            return Error(interp, "SHARE",
                         std::string("-sharecontext: no offscreen context named \"") + shareName
                             + "\"");
        }
        // Only borrowed for the call to RgEglCreate; the other context's record goes on owning it.
        share = other->egl;
    }

    RgEglWants wants;
    memset(&wants, 0, sizeof(wants));
    // The result needs no check, because SetOption has already refused any text that does not
    // parse. An empty text leaves both numbers 0.
    ParseGlVersion(Tcl_GetString(options.glVersion), &wants.major, &wants.minor);
    wants.core = options.profile == PROFILE_CORE;
    wants.debug = options.debugContext;
    wants.samples = options.samples;
    wants.depth = options.depth;
    wants.stencil = options.stencil;
    wants.alpha = options.alpha;
    RgEglFailure failure;
    RgEglContext *egl = RgEglCreate(&wants, options.width, options.height, share, &failure);
    if (egl == NULL) {
        FreeOptions(&options);
        return Error(interp, failure.code, failure.message);
    }
    // The new context is current before the debug sink is installed. It also stays current when
    // create returns, so a script can call GL at once without makecurrent.
    if (RgEglMakeCurrent(egl, &failure) != 0) {
        RgEglDestroy(egl);
        FreeOptions(&options);
        return Error(interp, failure.code, failure.message);
    }
    PelmDebugSink *debug = NULL;
    if (options.debugContext) {
        debug = PelmDebugSinkNew();
        // Failing to get a sink is no error: the context is still created, with debug NULL, and
        // -debugproc then never runs.
        if (debug == NULL || !PelmDebugSinkInstall(debug)) {
            /* A driver without debug output: the messages never come. */
            if (debug != NULL) {
                PelmDebugSinkFree(debug);
            }
            debug = NULL;
        }
    }
    // Zeroed memory matters: next must be NULL for the record to end the list it is appended to.
    Offscreen *context = static_cast<Offscreen *>(calloc(1, sizeof(Offscreen)));
    if (context == NULL) {
        // The same order as in DeleteContext: the context goes first, then the sink that its
        // messages could reach.
        RgEglDestroy(egl);
        if (debug != NULL) {
            PelmDebugSinkFree(debug);
        }
        FreeOptions(&options);
        return Error(interp, "NOMEM", "out of memory");
    }
    context->interp = interp;
    context->owner = data;
    // Moves the references into the record. The local options must not be freed after this line.
    context->options = options;
    context->egl = egl;
    context->debug = debug;
    // Set only once the record holds its interpreter, options and egl, all of which DeliverDebug
    // reads.
    if (debug != NULL) {
        PelmDebugSinkSetTarget(debug, DeliverDebug, context);
    }
    // From here the command owns the record, and DeleteContext is what releases the context, the
    // sink and the options.
    context->token = Tcl_CreateObjCommand(interp, name.c_str(), InstanceCommand, context,
                                          DeleteContext);
    // Appends at the tail, so that names lists the contexts in the order they were made.
    Offscreen **link = &data->first;
    while (*link != NULL) {
        link = &(*link)->next;
    }
    *link = context;
    /* The command's full name, as TclOO's create gives it. */
    Tcl_Obj *fullName = Tcl_NewObj();
    Tcl_GetCommandFullName(interp, context->token, fullName);
    Tcl_SetObjResult(interp, fullName);
    return TCL_OK;
}

int
NamesSubcommand(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2) {
        return WrongArgs(interp, objv[0], "names");
    }
    Tcl_Obj *names = Tcl_NewListObj(0, NULL);
    for (Offscreen *context = InterpData(interp)->first; context != NULL;
         context = context->next) {
        // Asked from the token on each call, so a renamed context is listed under its present
        // name.
        Tcl_Obj *name = Tcl_NewObj();
        Tcl_GetCommandFullName(interp, context->token, name);
        Tcl_ListObjAppendElement(NULL, names, name);
    }
    Tcl_SetObjResult(interp, names);
    return TCL_OK;
}

int
ClassCommand(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    static const char *const subcommands[] = {"create", "names", NULL};
    int index;

    if (objc < 2) {
        return WrongArgs(interp, objv[0], "create|names ?arg ...?");
    }
    // Without TCL_EXACT a unique beginning is enough: "cr" means create. The index follows the
    // order of subcommands, on which the choice below relies.
    if (Tcl_GetIndexFromObj(interp, objv[1], subcommands, "subcommand", 0, &index) != TCL_OK) {
        return TCL_ERROR;
    }
    return index == 0 ? CreateSubcommand(interp, objc, objv) : NamesSubcommand(interp, objc, objv);
}

/* --- the context's command ---------------------------------------------------------- */

int
ConfigureSubcommand(Offscreen *context, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc == 2) {
        Tcl_Obj *all = Tcl_NewListObj(0, NULL);
        for (const OptionSpec &spec : optionSpecs) {
            Tcl_ListObjAppendElement(NULL, all, OptionInfo(&context->options, spec));
        }
        Tcl_SetObjResult(interp, all);
        return TCL_OK;
    }
    // A single name asks about the option and changes nothing, so a missing value is reported by
    // ParseOptions only from the second pair on.
    if (objc == 3) {
        const OptionSpec *spec = FindOption(interp, objv[2]);
        if (spec == NULL) {
            return TCL_ERROR;
        }
        Tcl_SetObjResult(interp, OptionInfo(&context->options, *spec));
        return TCL_OK;
    }

    /* All or nothing: the new values are checked on a copy first. */
    Options changed;
    CopyOptions(&changed, &context->options);
    if (ParseOptions(interp, objc - 2, objv + 2, &changed, true) != TCL_OK) {
        FreeOptions(&changed);
        return TCL_ERROR;
    }
    // The frame is resized only when a size really differs, and before the new options are taken
    // over. If the resize fails, the copy is dropped and the record keeps the old size.
    if (changed.width != context->options.width || changed.height != context->options.height) {
        RgEglFailure failure;
        if (RgEglResize(context->egl, changed.width, changed.height, &failure) != 0) {
            FreeOptions(&changed);
            return Error(interp, failure.code, failure.message);
        }
    }
    // Drops the old references, then moves in those of the copy, which is why changed is not freed
    // on this path.
    FreeOptions(&context->options);
    context->options = changed;
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int
CgetSubcommand(Offscreen *context, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        return WrongArgs(interp, objv[0], "cget option");
    }
    const OptionSpec *spec = FindOption(interp, objv[2]);
    if (spec == NULL) {
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, OptionValue(&context->options, *spec));
    return TCL_OK;
}

int
MakeCurrent(Offscreen *context, Tcl_Interp *interp)
{
    RgEglFailure failure;

    if (RgEglMakeCurrent(context->egl, &failure) != 0) {
        return Error(interp, failure.code, failure.message);
    }
    return TCL_OK;
}

int
MakecurrentSubcommand(Offscreen *context, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2) {
        return WrongArgs(interp, objv[0], "makecurrent");
    }
    return MakeCurrent(context, interp);
}

/* x y width height of a region of the frame, counted from its top left. */
int
GetRegion(Offscreen *context, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[], int first,
          RgRegion *region)
{
    // The region is preset to the whole frame, which is the answer when no numbers follow.
    region->x = region->y = 0;
    region->width = context->options.width;
    region->height = context->options.height;
    if (objc == first) {
        return TCL_OK;
    }
    int values[4];
    // Reads four words without looking at objc again. The caller must already have made sure that
    // there are either none or four after first, as ReadSubcommand does with its 3 or 7.
    for (int i = 0; i < 4; i++) {
        if (Tcl_GetIntFromObj(NULL, objv[first + i], &values[i]) != TCL_OK) {
            return Error(interp, "REGION", std::string("expected integer but got \"")
                                               + Tcl_GetString(objv[first + i]) + "\"");
        }
    }
    int frameWidth = context->options.width, frameHeight = context->options.height;
    // Compares by subtraction because x + width could overflow an int. In a frame 256 wide with x
    // 200, a width of 56 passes and 57 is refused. The tests for negative x and y come first, so
    // the subtractions cannot overflow either.
    if (values[0] < 0 || values[1] < 0 || values[2] < 1 || values[3] < 1
        || values[2] > frameWidth - values[0] || values[3] > frameHeight - values[1]) {
        return Error(interp, "REGION",
                     "the region " + std::to_string(values[0]) + " " + std::to_string(values[1])
                         + " " + std::to_string(values[2]) + " " + std::to_string(values[3])
                         + " is not inside the " + std::to_string(frameWidth) + " x "
                         + std::to_string(frameHeight) + " frame");
    }
    region->x = values[0];
    region->y = values[1];
    region->width = values[2];
    region->height = values[3];
    return TCL_OK;
}

int
ReadSubcommand(Offscreen *context, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3 && objc != 7) {
        return WrongArgs(interp, objv[0], "read vector ?x y width height?");
    }
    void *pixels = NULL;
    // A negative value means that the size of the memory is not known, and the length check below
    // is then skipped.
    int64_t available = -1;
    if (RuvexglConvertPointer(interp, objv[2], &pixels, RG_TAG_UCHAR, &available) != 0
            || pixels == NULL) {
        return Error(interp, "VECTOR", std::string("expected a GLubyte vector but got \"")
                                           + Tcl_GetString(objv[2]) + "\"");
    }
    RgRegion region;
    if (GetRegion(context, interp, objc, objv, 3, &region) != TCL_OK) {
        return TCL_ERROR;
    }
    // The cast comes first, so the whole product is taken in 64 bits: 256 x 256 needs 262144
    // bytes, but 30000 x 30000 needs 3600000000, more than an int holds.
    int64_t needed = (int64_t) region.width * region.height * 4;
    if (available >= 0 && available < needed) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "the vector holds %lld bytes, the region needs %lld", (long long) available,
            (long long) needed));
        Tcl_SetErrorCode(interp, "RUVEX", "POINTER", "RANGE", (char *) NULL);
        return TCL_ERROR;
    }
    // The script may have made another context current since. This waits until the arguments are
    // checked, so a refused read leaves the current context alone.
    if (MakeCurrent(context, interp) != TCL_OK) {
        return TCL_ERROR;
    }
    RgReadFrame(context->options.width, context->options.height, &region, static_cast<unsigned char *>(pixels));
    Tcl_ResetResult(interp);
    return TCL_OK;
}

/* The whole frame, RGBA, rows top first; NULL with the error set. */
unsigned char *
ReadWholeFrame(Offscreen *context, Tcl_Interp *interp, RgRegion *region)
{
    region->x = region->y = 0;
    region->width = context->options.width;
    region->height = context->options.height;
    // The caller must free the buffer. calloc refuses a product too large for size_t, so no short
    // block comes back, and four bytes per pixel are taken whether or not -alpha is set.
    unsigned char *pixels = static_cast<unsigned char *>(
        calloc((size_t) region->width * (size_t) region->height, 4));
    if (pixels == NULL) {
        Error(interp, "NOMEM", "out of memory for a " + std::to_string(region->width) + " x "
                                   + std::to_string(region->height) + " frame");
        return NULL;
    }
    if (MakeCurrent(context, interp) != TCL_OK) {
        free(pixels);
        return NULL;
    }
    RgReadFrame(region->width, region->height, region, pixels);
    return pixels;
}

int
WriteSubcommand(Offscreen *context, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        return WrongArgs(interp, objv[0], "write filename");
    }
    RgRegion region;
    unsigned char *pixels = ReadWholeFrame(context, interp, &region);
    if (pixels == NULL) {
        return TCL_ERROR;
    }
    // The buffer holds four bytes per pixel in any case; -alpha is passed along beside it. The
    // result and any error message are left to this call, and the pixels are freed either way.
    int code = RgWriteFramePNG(interp, objv[2], pixels, region.width,
                               region.height, context->options.alpha);
    free(pixels);
    return code;
}

int
SnapshotSubcommand(Offscreen *context, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        return WrongArgs(interp, objv[0], "snapshot photoName");
    }
    // Asked before the frame is read, so without Tk nothing is allocated and the current context
    // does not change.
    if (!RgTkAvailable(interp)) {
        return Error(interp, "NOTK", "snapshot needs Tk: package require Tk first");
    }
    RgRegion region;
    unsigned char *pixels = ReadWholeFrame(context, interp, &region);
    if (pixels == NULL) {
        return TCL_ERROR;
    }
    int code = RgFrameToPhoto(interp, Tcl_GetString(objv[2]), pixels, region.width,
                              region.height);
    free(pixels);
    return code;
}

int
DestroySubcommand(Offscreen *context, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2) {
        return WrongArgs(interp, objv[0], "destroy");
    }
    // Deleting by token works after a rename too. DeleteContext runs inside this call, but the
    // record itself outlives it because InstanceCommand has preserved it.
    Tcl_DeleteCommandFromToken(interp, context->token);
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int
InstanceCommand(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    static const char *const subcommands[] = {
        "configure", "cget", "makecurrent", "read", "write", "snapshot", "destroy", NULL
    };
    typedef int (*Subcommand)(Offscreen *, Tcl_Interp *, int, Tcl_Obj *const[]);
    // Runs parallel to subcommands: the index found there picks the function here, so an entry
    // added to one must go to the same place in the other.
    static const Subcommand run[] = {
        ConfigureSubcommand, CgetSubcommand, MakecurrentSubcommand, ReadSubcommand,
        WriteSubcommand, SnapshotSubcommand, DestroySubcommand
    };
    Offscreen *context = static_cast<Offscreen *>(clientData);
    int index;

    if (objc < 2) {
        return WrongArgs(interp, objv[0], "option ?arg ...?");
    }
    // Unique beginnings are accepted, such as "conf" for configure, while "c" is refused because
    // cget starts with it too.
    if (Tcl_GetIndexFromObj(interp, objv[1], subcommands, "option", 0, &index) != TCL_OK) {
        return TCL_ERROR;
    }
    // Keeps the record through the call, since destroy, or a script run by a debug message, can
    // delete the command while its function is still running.
    Tcl_Preserve(context);
    int code = run[index](context, interp, objc, objv);
    Tcl_Release(context);
    return code;
}

} // namespace

// The command carries no client data; InterpData makes the state of each interpreter when it is
// first needed. Tcl returns NULL here when the interpreter is being deleted.
int
RgOffscreenRegister(Tcl_Interp *interp)
{
    if (Tcl_CreateObjCommand(interp, "ruvexglContext", ClassCommand, NULL, NULL) == NULL) {
        return TCL_ERROR;
    }
    return TCL_OK;
}
