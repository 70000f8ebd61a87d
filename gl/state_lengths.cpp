/*
 * state_lengths.cpp --
 *
 *	The lengths of arrays that gl.xml gives as COMPSIZE of several
 *	arguments or of GL's state: call lists, evaluator maps, pixel maps,
 *	texture level images, uniform block indices.  What is read from GL is
 *	read untraced (RgUntraced), so that a trace shows the script's calls
 *	only, and only where GL would accept the call: a query GL refuses
 *	would leave an error for the script to meet that its call did not
 *	make.  -1 (nothing checked) where GL refuses the call itself.
 */

#include <GL/gl.h>

#include "commands.h"

int64_t
RgTypedBytes(int64_t n, uint32_t type)
{
    int64_t size;

    switch (type) {
    case 0x1400: case 0x1401:	/* byte, unsigned byte */
        size = 1;
        break;
    case 0x1402: case 0x1403: case 0x1407:	/* short, unsigned short, 2 bytes */
        size = 2;
        break;
    case 0x1408:		/* 3 bytes */
        size = 3;
        break;
    case 0x1404: case 0x1405: case 0x1406: case 0x1409:	/* int, unsigned, float, 4 bytes */
        size = 4;
        break;
    default:
        return -1;
    }
    return n < 0 ? -1 : n * size;
}

int64_t
RgIndirectBytes(int64_t count, int64_t stride, int64_t size)
{
    if (count <= 0 || stride < 0) {
        return count == 0 ? 0 : -1;
    }
    return (count - 1) * (stride ? stride : size) + size;
}

int64_t
RgStridedCount(int64_t count, int64_t stride, int64_t size)
{
    if (count <= 0 || stride < 0) {
        return count == 0 ? 0 : -1;
    }
    return ((count - 1) * stride + size + size - 1) / size;
}

/* The values of one control point of an evaluator map target; 0 for no map. */
static int64_t
MapComponents(uint32_t target, int *dimensions)
{
    static const int64_t components[] = {4, 1, 3, 1, 2, 3, 4, 3, 4};

    if (target >= 0x0D90 && target <= 0x0D98) {		/* GL_MAP1_COLOR_4 ... VERTEX_4 */
        *dimensions = 1;
        return components[target - 0x0D90];
    }
    if (target >= 0x0DB0 && target <= 0x0DB8) {		/* GL_MAP2_COLOR_4 ... VERTEX_4 */
        *dimensions = 2;
        return components[target - 0x0DB0];
    }
    return 0;
}

int64_t
RuvexglNurbsBytes(int64_t uPoints, int64_t uStride, int64_t vPoints, int64_t vStride,
                  unsigned int type)
{
    int dimensions = 0;
    int64_t k = type == 100210 ? 2 : type == 100211 ? 3	/* GLU_MAP1_TRIM_2, _3 */
                                   : MapComponents(type, &dimensions);

    /* GLU refuses no points and types it does not know, and reads nothing. */
    if (k == 0 || uPoints < 1 || vPoints < 1) {
        return -1;
    }
    /* A negative stride would read before the block. */
    if ((uPoints > 1 && uStride < 0) || (vPoints > 1 && vStride < 0)) {
        return -2;
    }
    return RgSizeTimes(RgSizePlus(RgSizePlus(RgSizeTimes(uPoints - 1, uStride),
                                             RgSizeTimes(vPoints - 1, vStride)), k),
                       (int64_t) sizeof(GLfloat));
}

int64_t
RgMapValues(uint32_t target, int64_t ustride, int64_t uorder, int64_t vstride, int64_t vorder)
{
    int dimensions = 0;
    int64_t k = MapComponents(target, &dimensions);

    /* GL refuses orders below 1 and strides shorter than a point. */
    if (k == 0 || uorder < 1 || vorder < 1 || ustride < k || (vorder > 1 && vstride < k)) {
        return -1;
    }
    return RgSizePlus(RgSizePlus(RgSizeTimes(uorder - 1, ustride), RgSizeTimes(vorder - 1, vstride)), k);
}

int64_t
RgMapQueryCount(uint32_t target, uint32_t query)
{
    typedef void (APIENTRY *GetMapiv)(GLenum, GLenum, GLint *);
    int dimensions = 0;
    int64_t k = MapComponents(target, &dimensions);
    GLint order[2] = {0, 0};

    if (k == 0) {
        return -1;
    }
    switch (query) {
    case 0x0A01:	/* GL_ORDER */
        return dimensions;
    case 0x0A02:	/* GL_DOMAIN */
        return 2 * dimensions;
    case 0x0A00:	/* GL_COEFF: the map's points */
        break;
    default:
        return -1;
    }
    GetMapiv get = (GetMapiv) RgUntraced("glGetMapiv");
    if (!get) {
        return -1;
    }
    get(target, 0x0A01, order);
    return dimensions == 1 ? k * order[0] : k * order[0] * order[1];
}

int64_t
RgPixelMapCount(uint32_t map)
{
    /* GL_PIXEL_MAP_I_TO_I ... B_TO_B; each map's size is 0x40 above it. */
    if (map < 0x0C70 || map > 0x0C79) {
        return -1;
    }
    return RgStateInteger(map + 0x40);
}

bool
RgImageTarget(uint32_t target)
{
    switch (target) {
    case 0x0DE0: case 0x0DE1: case 0x806F:	/* 1D, 2D, 3D */
    case 0x8C18: case 0x8C1A: case 0x84F5:	/* 1D and 2D arrays, rectangle */
    case 0x9009:				/* cube map array */
        return true;
    default:
        return target >= 0x8515 && target <= 0x851A;	/* the cube map faces */
    }
}

int64_t
RgTexLevelParameter(RgTextureBy by, uint32_t object, uint32_t target, int32_t level,
                    uint32_t pname)
{
    typedef void (APIENTRY *Bound)(GLenum, GLint, GLenum, GLint *);
    typedef void (APIENTRY *Named)(GLuint, GLenum, GLint, GLenum, GLint *);
    static Bound bound;
    static Named named, unit;
    GLint value = 0;

    switch (by) {
    case RG_TEXTURE_BOUND:
        if (!bound) bound = (Bound) RgUntraced("glGetTexLevelParameteriv");
        if (bound) bound(target, level, pname, &value);
        break;
    case RG_TEXTURE_NAMED:
        if (!named) named = (Named) RgUntraced("glGetTextureLevelParameterivEXT");
        if (named) named(object, target, level, pname, &value);
        break;
    case RG_TEXTURE_UNIT:
        if (!unit) unit = (Named) RgUntraced("glGetMultiTexLevelParameterivEXT");
        if (unit) unit(object, target, level, pname, &value);
        break;
    }
    return value;
}

int64_t
RgTexLevelBytes(RgTextureBy by, uint32_t object, uint32_t target, int32_t level,
                uint32_t format, uint32_t type)
{
    if (!RgImageTarget(target) || level < 0 || level > 31) {
        return -1;
    }
    if (format == 0) {
        /* GL_TEXTURE_COMPRESSED first: the size of an uncompressed image is an error. */
        if (!RgTexLevelParameter(by, object, target, level, 0x86A1)) {
            return -1;
        }
        return RgTexLevelParameter(by, object, target, level, 0x86A0);
    }
    int64_t width = RgTexLevelParameter(by, object, target, level, 0x1000);	/* GL_TEXTURE_WIDTH */
    int64_t height = RgTexLevelParameter(by, object, target, level, 0x1001);
    int64_t depth = RgTexLevelParameter(by, object, target, level, 0x8071);	/* GL_TEXTURE_DEPTH */
    return RgImageBytes(format, type, width, height, depth, 1);
}

int64_t
RgBlockQueryCount(uint32_t program, uint32_t block, uint32_t pname)
{
    typedef void (APIENTRY *Query)(GLuint, GLuint, GLenum, GLint *);
    const char *name;
    GLenum count;
    GLint value = 0;

    switch (pname) {
    case 0x8A43:	/* GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES */
        name = "glGetActiveUniformBlockiv";
        count = 0x8A42;	/* GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS */
        break;
    case 0x92C6:	/* GL_ATOMIC_COUNTER_BUFFER_ACTIVE_ATOMIC_COUNTER_INDICES */
        name = "glGetActiveAtomicCounterBufferiv";
        count = 0x92C5;	/* GL_ATOMIC_COUNTER_BUFFER_ACTIVE_ATOMIC_COUNTERS */
        break;
    default:
        return 1;
    }
    Query query = (Query) RgUntraced(name);
    if (!query) {
        return -1;
    }
    query(program, block, count, &value);
    return value;
}

/* The components of a uniform's type (GL_FLOAT_MAT4: 16); 1 for the opaque types. */
static int64_t
UniformComponents(GLint type)
{
    switch (type) {
    case 0x8B50: case 0x8B53: case 0x8B57: case 0x8DC6:	/* vec2, ivec2, bvec2, uvec2 */
    case 0x8FFC: case 0x8FE9: case 0x8FF5:		/* dvec2, i64vec2, u64vec2 */
        return 2;
    case 0x8B51: case 0x8B54: case 0x8B58: case 0x8DC7:	/* the vec3s */
    case 0x8FFD: case 0x8FEA: case 0x8FF6:
        return 3;
    case 0x8B52: case 0x8B55: case 0x8B59: case 0x8DC8:	/* the vec4s */
    case 0x8FFE: case 0x8FEB: case 0x8FF7:
    case 0x8B5A: case 0x8F46:				/* mat2, dmat2 */
        return 4;
    case 0x8B65: case 0x8B67: case 0x8F49: case 0x8F4B:	/* mat2x3, mat3x2 */
        return 6;
    case 0x8B66: case 0x8B69: case 0x8F4A: case 0x8F4D:	/* mat2x4, mat4x2 */
        return 8;
    case 0x8B5B: case 0x8F47:				/* mat3 */
        return 9;
    case 0x8B68: case 0x8B6A: case 0x8F4C: case 0x8F4E:	/* mat3x4, mat4x3 */
        return 12;
    case 0x8B5C: case 0x8F48:				/* mat4 */
        return 16;
    default:
        return 1;
    }
}

int64_t
RgUniformValues(uint32_t program, int32_t location)
{
    typedef GLboolean (APIENTRY *IsProgram)(GLuint);
    typedef void (APIENTRY *GetProgramiv)(GLuint, GLenum, GLint *);
    typedef void (APIENTRY *GetResourceiv)(GLuint, GLenum, GLuint, GLsizei, const GLenum *,
                                           GLsizei, GLsizei *, GLint *);
    static const GLenum properties[] = {0x930E, 0x92FA, 0x92FB};	/* location, type, array size */
    IsProgram isProgram = (IsProgram) RgUntraced("glIsProgram");
    GetProgramiv getProgram = (GetProgramiv) RgUntraced("glGetProgramiv");
    GetResourceiv getResource = (GetResourceiv) RgUntraced("glGetProgramResourceiv");
    GLint linked = 0;
    GLint uniforms = 0;

    /* GL refuses the call for no location, no program, or one not linked. */
    if (location < 0 || !isProgram || !getProgram || !getResource || !isProgram(program)) {
        return -1;
    }
    getProgram(program, 0x8B82, &linked);		/* GL_LINK_STATUS */
    if (!linked) {
        return -1;
    }
    getProgram(program, 0x8B86, &uniforms);		/* GL_ACTIVE_UNIFORMS */
    for (GLint i = 0; i < uniforms; i++) {
        GLint values[3] = {-1, 0, 0};
        getResource(program, 0x92E1, (GLuint) i, 3, properties, 3, nullptr, values);	/* GL_UNIFORM */
        if (values[0] >= 0 && location >= values[0] && location < values[0] + values[2]) {
            return UniformComponents(values[1]);
        }
    }
    return -1;
}

int64_t
RgProgramStringBytes(uint32_t program, uint32_t target, uint32_t pname)
{
    typedef void (APIENTRY *Bound)(GLenum, GLenum, GLint *);
    typedef void (APIENTRY *Named)(GLuint, GLenum, GLenum, GLint *);
    GLint length = 0;

    /* GL_PROGRAM_STRING_ARB of a vertex or fragment program. */
    if (pname != 0x8628 || (target != 0x8620 && target != 0x8804)) {
        return -1;
    }
    if (program == 0) {
        Bound get = (Bound) RgUntraced("glGetProgramivARB");
        if (!get) return -1;
        get(target, 0x8627, &length);			/* GL_PROGRAM_LENGTH_ARB */
    } else {
        Named get = (Named) RgUntraced("glGetNamedProgramivEXT");
        if (!get) return -1;
        get(program, target, 0x8627, &length);
    }
    return length;
}
