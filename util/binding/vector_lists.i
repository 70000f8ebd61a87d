/*
 * vector_lists.i --
 *
 *	Lists in and out of typed vectors, in one native pass:
 *	  ruvexVectorFromList type list
 *	      a new zero-filled vector of the list's length holding its
 *	      values, each converted as that type's setitem converts its
 *	      value (same ranges, same error classes); the vector's pointer
 *	      string.  A bad element leaves nothing allocated.
 *	  ruvexVectorToList type vector count ?offset?
 *	      elements offset .. offset+count-1 as a list, each as that
 *	      type's getitem gives it; a range outside the vector's block
 *	      is refused ({RUVEX POINTER RANGE}).
 *	type is one of the twenty element types.  Included by
 *	typed_vectors.i, so every module with typed vectors has them.
 */

%wrapper %{
/* The storage of an element type: how its values convert. */
typedef enum RuvexStorage {
    RUVEX_STORE_SHORT, RUVEX_STORE_INT, RUVEX_STORE_USHORT, RUVEX_STORE_UINT,
    RUVEX_STORE_FLOAT, RUVEX_STORE_DOUBLE, RUVEX_STORE_UCHAR, RUVEX_STORE_SCHAR
} RuvexStorage;

typedef struct RuvexStorageInfo {
    const char *ctype;            /* as the element commands' messages name it */
    size_t size;
    swig_type_info **descriptor;  /* the pointer type of the vector */
    int real;                     /* floating point, else integer of range lo .. hi */
    long lo, hi;
} RuvexStorageInfo;

static const RuvexStorageInfo ruvexStorages[] = {
    {"short", sizeof(short), &SWIGTYPE_p_short, 0, SHRT_MIN, SHRT_MAX},
    {"int", sizeof(int), &SWIGTYPE_p_int, 0, INT_MIN, INT_MAX},
    {"unsigned short", sizeof(unsigned short), &SWIGTYPE_p_unsigned_short, 0, 0, USHRT_MAX},
    {"unsigned int", sizeof(unsigned int), &SWIGTYPE_p_unsigned_int, 0, 0, (long) UINT_MAX},
    {"float", sizeof(float), &SWIGTYPE_p_float, 1, 0, 0},
    {"double", sizeof(double), &SWIGTYPE_p_double, 1, 0, 0},
    {"unsigned char", sizeof(unsigned char), &SWIGTYPE_p_unsigned_char, 0, 0, UCHAR_MAX},
    {"signed char", sizeof(signed char), &SWIGTYPE_p_signed_char, 0, SCHAR_MIN, SCHAR_MAX}
};

/* The twenty element types, in the order of the typed-vector commands. */
typedef struct RuvexElementType {
    const char *name;
    RuvexStorage storage;
} RuvexElementType;

static const RuvexElementType ruvexElementTypes[] = {
    {"short", RUVEX_STORE_SHORT}, {"int", RUVEX_STORE_INT},
    {"ushort", RUVEX_STORE_USHORT}, {"uint", RUVEX_STORE_UINT},
    {"float", RUVEX_STORE_FLOAT}, {"double", RUVEX_STORE_DOUBLE},
    {"GLenum", RUVEX_STORE_UINT}, {"GLboolean", RUVEX_STORE_UCHAR},
    {"GLbitfield", RUVEX_STORE_UINT}, {"GLbyte", RUVEX_STORE_SCHAR},
    {"GLshort", RUVEX_STORE_SHORT}, {"GLint", RUVEX_STORE_INT},
    {"GLsizei", RUVEX_STORE_INT}, {"GLubyte", RUVEX_STORE_UCHAR},
    {"GLushort", RUVEX_STORE_USHORT}, {"GLuint", RUVEX_STORE_UINT},
    {"GLfloat", RUVEX_STORE_FLOAT}, {"GLclampf", RUVEX_STORE_FLOAT},
    {"GLdouble", RUVEX_STORE_DOUBLE}, {"GLclampd", RUVEX_STORE_DOUBLE},
    {NULL, RUVEX_STORE_INT}
};

static int
RuvexElementTypeArg(Tcl_Interp *interp, Tcl_Obj *obj, RuvexStorage *storage)
{
    int index;

    if (Tcl_GetIndexFromObjStruct(interp, obj, ruvexElementTypes, sizeof(RuvexElementType),
                                  "type", TCL_EXACT, &index) != TCL_OK) {
        return TCL_ERROR;
    }
    *storage = ruvexElementTypes[index].storage;
    return TCL_OK;
}

/* Element i of the vector := obj, converted by the storage's setitem rule. */
static int
RuvexStoreElement(RuvexStorage storage, Tcl_Obj *obj, void *vector, size_t i)
{
    int code;
    long s = 0;
    unsigned long u = 0;

    switch (storage) {
    case RUVEX_STORE_FLOAT:
        return RuvexAsFloat(obj, (float *) vector + i);
    case RUVEX_STORE_DOUBLE:
        return RuvexAsDouble(obj, (double *) vector + i);
    case RUVEX_STORE_INT:
        return RuvexAsInt(obj, (int *) vector + i);
    case RUVEX_STORE_SHORT:
        code = RuvexAsSignedRange(obj, SHRT_MIN, SHRT_MAX, &s);
        ((short *) vector)[i] = (short) s;
        return code;
    case RUVEX_STORE_SCHAR:
        code = RuvexAsSignedRange(obj, SCHAR_MIN, SCHAR_MAX, &s);
        ((signed char *) vector)[i] = (signed char) s;
        return code;
    case RUVEX_STORE_UINT:
        code = RuvexAsUnsigned(obj, UINT_MAX, &u);
        ((unsigned int *) vector)[i] = (unsigned int) u;
        return code;
    case RUVEX_STORE_USHORT:
        code = RuvexAsUnsigned(obj, USHRT_MAX, &u);
        ((unsigned short *) vector)[i] = (unsigned short) u;
        return code;
    case RUVEX_STORE_UCHAR:
        code = RuvexAsUnsigned(obj, UCHAR_MAX, &u);
        ((unsigned char *) vector)[i] = (unsigned char) u;
        return code;
    }
    return SWIG_TypeError;
}

/*
 * Every element of the list into the vector; SWIG_OK, or the failing
 * element's error class with *failed its index.  Values that already
 * hold a number in range are stored directly; every other value takes
 * the setitem conversion, which also gives the refusals.
 */
static int
RuvexFillVector(RuvexStorage storage, Tcl_Obj **elements, int count, void *vector, int *failed)
{
    const RuvexStorageInfo *info = &ruvexStorages[storage];
    int i, code;

    RuvexLookUpNumberTypes();
    for (i = 0; i < count; i++) {
        Tcl_Obj *e = elements[i];

        if (!info->real && ruvexIntType && e->typePtr == ruvexIntType
                && e->internalRep.longValue >= info->lo && e->internalRep.longValue <= info->hi) {
            long x = e->internalRep.longValue;
            switch (info->size) {
            case 1: ((unsigned char *) vector)[i] = (unsigned char) x; break;
            case 2: ((unsigned short *) vector)[i] = (unsigned short) x; break;
            default: ((unsigned int *) vector)[i] = (unsigned int) x; break;
            }
            continue;
        }
        if (info->real && ruvexDoubleType && e->typePtr == ruvexDoubleType) {
            double d = e->internalRep.doubleValue;
            if (storage == RUVEX_STORE_DOUBLE && d == d) {
                ((double *) vector)[i] = d;
                continue;
            }
            if (d >= -FLT_MAX && d <= FLT_MAX) {
                ((float *) vector)[i] = (float) d;
                continue;
            }
        }
        code = RuvexStoreElement(storage, e, vector, (size_t) i);
        if (!SWIG_IsOK(code)) {
            *failed = i;
            return code;
        }
    }
    return SWIG_OK;
}

/* Element i of the vector as that type's getitem gives it. */
static Tcl_Obj *
RuvexLoadElement(RuvexStorage storage, const void *vector, size_t i)
{
    switch (storage) {
    case RUVEX_STORE_FLOAT:
        return Tcl_NewDoubleObj((double) ((const float *) vector)[i]);
    case RUVEX_STORE_DOUBLE:
        return Tcl_NewDoubleObj(((const double *) vector)[i]);
    case RUVEX_STORE_INT:
        return Tcl_NewIntObj(((const int *) vector)[i]);
    case RUVEX_STORE_SHORT:
        return Tcl_NewIntObj(((const short *) vector)[i]);
    case RUVEX_STORE_SCHAR:
        return Tcl_NewIntObj(((const signed char *) vector)[i]);
    case RUVEX_STORE_UINT:
        return Tcl_NewWideIntObj((Tcl_WideInt) ((const unsigned int *) vector)[i]);
    case RUVEX_STORE_USHORT:
        return Tcl_NewIntObj(((const unsigned short *) vector)[i]);
    case RUVEX_STORE_UCHAR:
        return Tcl_NewIntObj(((const unsigned char *) vector)[i]);
    }
    return Tcl_NewObj();
}

/* A vector made and freed as the new and delete commands do, so it is a live block. */
static void *
RuvexNewVector(RuvexStorage storage, int count)
{
    switch (storage) {
    case RUVEX_STORE_SHORT: return new_short(count);
    case RUVEX_STORE_INT: return new_int(count);
    case RUVEX_STORE_USHORT: return new_ushort(count);
    case RUVEX_STORE_UINT: return new_uint(count);
    case RUVEX_STORE_FLOAT: return new_float(count);
    case RUVEX_STORE_DOUBLE: return new_double(count);
    case RUVEX_STORE_UCHAR: return new_GLubyte(count);
    case RUVEX_STORE_SCHAR: return new_GLbyte(count);
    }
    return NULL;
}

static void
RuvexDeleteVector(RuvexStorage storage, void *vector)
{
    switch (storage) {
    case RUVEX_STORE_SHORT: delete_short((short *) vector); break;
    case RUVEX_STORE_INT: delete_int((int *) vector); break;
    case RUVEX_STORE_USHORT: delete_ushort((unsigned short *) vector); break;
    case RUVEX_STORE_UINT: delete_uint((unsigned int *) vector); break;
    case RUVEX_STORE_FLOAT: delete_float((float *) vector); break;
    case RUVEX_STORE_DOUBLE: delete_double((double *) vector); break;
    case RUVEX_STORE_UCHAR: delete_GLubyte((unsigned char *) vector); break;
    case RUVEX_STORE_SCHAR: delete_GLbyte((signed char *) vector); break;
    }
}

/*
 * A const input array argument: a pointer as every pointer argument
 * takes it, or, where lists is set, a Tcl list of numbers converted once
 * into a temporary vector of the storage (freed after the call, *temp),
 * each element as setitem converts its value.  An output array takes no
 * list: it is refused as any value that is no pointer.  TCL_ERROR with
 * the conversion's message.
 */
SWIGINTERN int
RuvexConvertInput(Tcl_Interp *interp, Tcl_Obj *obj, void **ptr, swig_type_info *ty,
                  RuvexStorage storage, int lists, void **temp, const char *command, int argnum,
                  const char *type)
{
    Tcl_Obj **elements;
    int code, count, failed = 0;
    const char *text;
    char message[200];
    void *vector;

    *temp = NULL;
    code = RuvexConvertPtr(interp, obj, ptr, ty, 0);
    if (SWIG_IsOK(code)) {
        return TCL_OK;
    }
    text = Tcl_GetString(obj);
    if (code == SWIG_ERROR && lists && *text != '_'
            && Tcl_ListObjGetElements(NULL, obj, &count, &elements) == TCL_OK && count > 0) {
        vector = RuvexNewVector(storage, count);
        if (vector == NULL) {
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s() failed: out of memory for %d elements",
                                                   command, count));
            Tcl_SetErrorCode(interp, "RUVEX", "VECTOR", "MEMORY", (char *) NULL);
            return TCL_ERROR;
        }
        code = RuvexFillVector(storage, elements, count, vector, &failed);
        if (!SWIG_IsOK(code)) {
            RuvexDeleteVector(storage, vector);
            snprintf(message, sizeof(message), "in method '%s', element %d of argument %d of type '%s'",
                     command, failed, argnum, ruvexStorages[storage].ctype);
            SWIG_Error(code, message);
            return TCL_ERROR;
        }
        *ptr = vector;
        *temp = vector;
        return TCL_OK;
    }
    snprintf(message, sizeof(message), "in method '%s', argument %d of type '%s'", command, argnum,
             type);
    SWIG_Error(SWIG_ArgError(code), message);
    return TCL_ERROR;
}

static int
RuvexVectorFromListCmd(ClientData clientData, Tcl_Interp *interp, int objc,
                       Tcl_Obj *CONST objv[])
{
    RuvexStorage storage;
    Tcl_Obj **elements;
    int count, code, failed = 0;
    void *vector;
    char message[160];

    if (RuvexGetArgs(interp, objc, "oo:ruvexVectorFromList type list ") != TCL_OK
            || RuvexElementTypeArg(interp, objv[1], &storage) != TCL_OK
            || Tcl_ListObjGetElements(interp, objv[2], &count, &elements) != TCL_OK) {
        return TCL_ERROR;
    }

    vector = RuvexNewVector(storage, count);
    if (vector == NULL) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf(
            "ruvexVectorFromList() failed: out of memory for %d elements", count));
        Tcl_SetErrorCode(interp, "RUVEX", "VECTOR", "MEMORY", (char *) NULL);
        return TCL_ERROR;
    }
    code = RuvexFillVector(storage, elements, count, vector, &failed);
    if (!SWIG_IsOK(code)) {
        RuvexDeleteVector(storage, vector);
        sprintf(message, "in method 'ruvexVectorFromList', element %d of argument 2 of type '%s'",
                failed, ruvexStorages[storage].ctype);
        SWIG_Error(code, message);
        return TCL_ERROR;
    }

    Tcl_SetObjResult(interp, SWIG_NewPointerObj(vector, *ruvexStorages[storage].descriptor, 0));
    return TCL_OK;
}

static int
RuvexVectorToListCmd(ClientData clientData, Tcl_Interp *interp, int objc, Tcl_Obj *CONST objv[])
{
    RuvexStorage storage;
    swig_type_info *descriptor;
    RuvexSpan span;
    void *vector;
    int count, offset = 0, code, i;
    char message[160];
    Tcl_Obj *list;
    const char *base;

    if (RuvexGetArgs(interp, objc, "ooo|o:ruvexVectorToList type vector count ?offset? ") != TCL_OK
            || RuvexElementTypeArg(interp, objv[1], &storage) != TCL_OK) {
        return TCL_ERROR;
    }
    descriptor = *ruvexStorages[storage].descriptor;
    code = RuvexConvertPtrSpan(interp, objv[2], &vector, descriptor, 0, &span);
    if (!SWIG_IsOK(code) || vector == NULL) {
        sprintf(message, "%sin method 'ruvexVectorToList', argument 2 of type '%s *'",
                SWIG_IsOK(code) ? "invalid null reference " : "", ruvexStorages[storage].ctype);
        SWIG_Error(SWIG_IsOK(code) ? SWIG_ValueError : SWIG_ArgError(code), message);
        return TCL_ERROR;
    }
    for (i = 3; i < objc; i++) {
        code = RuvexAsInt(objv[i], i == 3 ? &count : &offset);
        if (!SWIG_IsOK(code)) {
            sprintf(message, "in method 'ruvexVectorToList', argument %d of type 'int'", i);
            SWIG_Error(code, message);
            return TCL_ERROR;
        }
    }
    if (count < 0) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("ruvexVectorToList() failed: count %d is negative",
                                               count));
        Tcl_SetErrorCode(interp, "RUVEX", "VECTOR", "COUNT", (char *) NULL);
        return TCL_ERROR;
    }
    if (count > 0 && RuvexCheckElements(interp, vector, &span, ruvexStorages[storage].size,
                                        offset, count, "ruvexVectorToList", 3, "int") != TCL_OK) {
        return TCL_ERROR;
    }

    base = (const char *) vector + (long long) offset * (long long) ruvexStorages[storage].size;
    list = Tcl_NewListObj(count, NULL);    /* room for count, holding none yet */
    for (i = 0; i < count; i++) {
        Tcl_ListObjAppendElement(NULL, list, RuvexLoadElement(storage, base, (size_t) i));
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}
%}

/*
 * %ruvex_input(PARAM, COUNT, DESCRIPTOR, STORAGE, LISTS): a const input
 * array of COUNT elements that also takes a list of numbers where LISTS
 * (an expression, of "$symname" for instance) holds; "NULL" and a too
 * short block are refused as %ruvex_extent refuses them.
 */
%define %ruvex_input(PARAM, COUNT, DESCRIPTOR, STORAGE, LISTS)
%typemap(in, noblock=1) PARAM (void *argp = 0, void *temp = 0) {
    if (RuvexConvertInput(interp, $input, &argp, DESCRIPTOR, STORAGE, LISTS, &temp, "$symname",
                          $argnum, "$type") != TCL_OK) {
        SWIG_fail;
    }
    $1 = ($ltype) argp;
}
%typemap(freearg, noblock=1) PARAM {
    if (temp$argnum) {
        RuvexDeleteVector(STORAGE, temp$argnum);
    }
}
%typemap(check, noblock=1) PARAM {
    if (!$1) {
        %argument_nullref("$type", $symname, $argnum);
    }
    if (RuvexCheckBytes(interp, $1, (long long) (COUNT) * (long long) sizeof(*$1), "$symname",
                        $argnum, "$type") != TCL_OK) {
        SWIG_fail;
    }
}
%enddef

%native(ruvexVectorFromList) int RuvexVectorFromListCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);
%native(ruvexVectorToList) int RuvexVectorToListCmd(ClientData, Tcl_Interp *, int, Tcl_Obj *CONST []);
