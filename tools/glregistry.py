#!/usr/bin/python3
"""Generate the ruvexgl commands of the OpenGL registry (gl.xml).

Every command and enumerant that the registry lists for the `gl` API, in
the core versions and in the extensions, becomes a Tcl command or global
variable, with one set of conversions and messages.  The functions
GL/gl.h declares keep its parameter names and types in their usage texts
and messages, its values for its enumerants, and call the function libGL
exports; the others call their entry point through RgEntryPoint
(gl/dispatch.cpp), which decides from the current context's version and
extensions whether the function is there.

    glregistry.py gl.xml gl.h glu.h ignored.i outdir files

writes outdir/glregistry_types.h, outdir/glregistry_tables.cpp,
outdir/glregistry_<n>.cpp for n below `files` (the commands),
outdir/glregistry_shared_<n>.cpp for n below files/2 (the wrappers the
commands of one signature share), outdir/departures.txt (the commands
whose binding departs from the plain mapping rule, one name a line, for
the manual's coverage test) and outdir/signatures.txt (every command's
declared argument types, for tools/fuzz-gl-commands).

Arguments follow the binding's conventions (gl/commands.h).  Beyond them:

  - 'const GLchar *' is a Tcl string; 'const GLchar *const *' a Tcl list
    of strings.  A length or count argument the registry ties to such an
    argument must not exceed it.
  - String outputs: for every command with one 'GLchar *' output whose
    size is given by a GLsizei argument (bufSize, maxLength), a command
    named "ruvex" plus the name without "gl" (ruvexGetShaderInfoLog,
    ruvexGetActiveUniform) takes the same arguments without the size, the
    length output and the text, and returns the text, however long (the
    buffer grows until it fits).  Other outputs stay arguments.
  - "NULL" is refused (ValueError) for a pointer argument unless GL
    defines it there; see null_policy() for the rules and the table.
    Where it is an offset into a bound buffer, an integer is too.
  - Checked mode (ruvexglErrors on, gl/checking.cpp): every command,
    the gl.h ones too, checks its GLenum arguments against their gl.xml
    group before the call and glGetError after it; see
    read_enum_registry() and write_checks().  Off, it costs one test of a
    process-wide count per call.

It also writes outdir/glregistry_enums.cpp: the groups' values and every
enumerant's names by value, core names first (ruvexglEnumName).
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

# --- types -------------------------------------------------------------------

# Scalar conversions: kind, and for integers the range.
SCALARS = {
    'GLenum': 'u32', 'GLbitfield': 'u32', 'GLuint': 'u32', 'GLhandleARB': 'u32',
    'GLint': 'i32', 'GLsizei': 'i32', 'GLfixed': 'i32', 'GLclampx': 'i32',
    'GLboolean': 'u8', 'GLubyte': 'u8', 'GLbyte': 'i8',
    'GLshort': 'i16', 'GLushort': 'u16', 'GLhalf': 'u16', 'GLhalfARB': 'u16',
    'GLhalfNV': 'u16',
    'GLfloat': 'f32', 'GLclampf': 'f32', 'GLdouble': 'f64', 'GLclampd': 'f64',
    'GLint64': 'i64', 'GLint64EXT': 'i64', 'GLintptr': 'i64', 'GLintptrARB': 'i64',
    'GLsizeiptr': 'i64', 'GLsizeiptrARB': 'i64', 'GLvdpauSurfaceNV': 'i64',
    'GLuint64': 'u64', 'GLuint64EXT': 'u64',
}

# Scalar types that are pointers themselves: their tag, and whether NULL passes.
HANDLES = {
    'GLsync': ('RG_TAG_SYNC', True),
    'GLDEBUGPROC': ('RG_TAG_DEBUGPROC', True),
    'GLDEBUGPROCARB': ('RG_TAG_DEBUGPROC', True),
    'GLDEBUGPROCKHR': ('RG_TAG_DEBUGPROC', True),
    'GLDEBUGPROCAMD': ('RG_TAG_DEBUGPROCAMD', True),
    'GLeglImageOES': ('RG_TAG_ANY', False),
    'GLeglClientBufferEXT': ('RG_TAG_ANY', False),
    'GLVULKANPROCNV': ('RG_TAG_ANY', False),
}

# The tag of a pointer to each element type, as typed vectors carry them.
ELEMENT_TAGS = {
    'GLfloat': 'RG_TAG_FLOAT', 'GLclampf': 'RG_TAG_FLOAT',
    'GLdouble': 'RG_TAG_DOUBLE', 'GLclampd': 'RG_TAG_DOUBLE',
    'GLint': 'RG_TAG_INT', 'GLsizei': 'RG_TAG_INT', 'GLfixed': 'RG_TAG_INT',
    'GLclampx': 'RG_TAG_INT',
    'GLuint': 'RG_TAG_UINT', 'GLenum': 'RG_TAG_UINT', 'GLbitfield': 'RG_TAG_UINT',
    'GLhandleARB': 'RG_TAG_UINT',
    'GLshort': 'RG_TAG_SHORT', 'GLushort': 'RG_TAG_USHORT', 'GLhalf': 'RG_TAG_USHORT',
    'GLhalfARB': 'RG_TAG_USHORT', 'GLhalfNV': 'RG_TAG_USHORT',
    'GLbyte': 'RG_TAG_SCHAR', 'GLubyte': 'RG_TAG_UCHAR', 'GLboolean': 'RG_TAG_UCHAR',
    'GLchar': 'RG_TAG_CHAR', 'GLcharARB': 'RG_TAG_CHAR',
    'GLint64': 'RG_TAG_INT64', 'GLint64EXT': 'RG_TAG_INT64', 'GLintptr': 'RG_TAG_INT64',
    'GLintptrARB': 'RG_TAG_INT64', 'GLsizeiptr': 'RG_TAG_INT64',
    'GLsizeiptrARB': 'RG_TAG_INT64', 'GLvdpauSurfaceNV': 'RG_TAG_INT64',
    'GLuint64': 'RG_TAG_UINT64', 'GLuint64EXT': 'RG_TAG_UINT64',
    'void': 'RG_TAG_ANY', 'GLvoid': 'RG_TAG_ANY',
    'GLsync': 'RG_TAG_PVOID', 'GLeglImageOES': 'RG_TAG_PVOID',
    'struct _cl_context': 'RG_TAG_CL_CONTEXT', 'struct _cl_event': 'RG_TAG_CL_EVENT',
}

CHARS = ('GLchar', 'GLcharARB')


class Param:
    """One parameter: its C text, base type, pointer depth and how it converts."""

    def __init__(self, element):
        self.name = element.find('name').text
        text = ''.join(element.itertext())
        self.ctype = text[:text.rfind(self.name)].strip()
        ptype = element.find('ptype')
        if ptype is not None:
            self.base = ptype.text
        else:
            self.base = re.sub(r'\bconst\b|\*', ' ', self.ctype).split()
            self.base = ' '.join(self.base)
        self.len = element.get('len')
        self.group = element.get('group')
        self.depth = self.ctype.count('*')
        self.const = self.ctype.startswith('const')
        middle = self.ctype[self.ctype.find('*') + 1:] if self.depth else ''
        self.inner_const = 'const' in middle
        self.shown = self.swig_type()
        self.label = self.name	# as usage texts name it
        self.kind = self.classify()

    def swig_type(self):
        """The type as SWIG names it in messages ('GLfloat const *')."""
        if self.depth == 0:
            return self.base
        text = self.base + (' const' if self.const else '') + ' *'
        for level in range(1, self.depth):
            text += ('const *' if self.inner_const and level == 1 else '*')
        return text

    def classify(self):
        if self.depth == 0:
            if self.base in SCALARS:
                return SCALARS[self.base]
            if self.base in HANDLES:
                return 'handle'
            raise ValueError('no conversion for %s %s' % (self.ctype, self.name))
        if self.base in CHARS and self.const and self.depth == 1:
            return 'string'
        if self.base in CHARS and self.const and self.depth == 2:
            return 'strings'
        return 'pointer'

    def tag(self):
        if self.kind == 'handle':
            return HANDLES[self.base][0]
        if self.depth >= 2:
            return 'RG_TAG_PVOID'
        return ELEMENT_TAGS[self.base]


class Command:
    def __init__(self, element):
        proto = element.find('proto')
        self.name = proto.find('name').text
        text = ''.join(proto.itertext())
        self.ret = text[:text.rfind(self.name)].strip()
        ptype = proto.find('ptype')
        self.ret_base = ptype.text if ptype is not None else self.ret.replace('*', '').replace('const', '').strip()
        self.params = [Param(p) for p in element.findall('param')]
        self.version = 0
        self.extensions = []
        self.direct = False	# exported by libGL, declared in gl.h

    def param(self, name):
        for p in self.params:
            if p.name == name:
                return p
        return None


# --- "NULL" ----------------------------------------------------------------------

# The buffer bindings whose offsets a pointer argument can be.
ARRAY_BUFFER = 0x8894		# GL_ARRAY_BUFFER_BINDING
ELEMENT_BUFFER = 0x8895	# GL_ELEMENT_ARRAY_BUFFER_BINDING
INDIRECT_BUFFER = 0x8F43	# GL_DRAW_INDIRECT_BUFFER_BINDING
UNPACK_BUFFER = 0x88EF		# GL_PIXEL_UNPACK_BUFFER_BINDING
PACK_BUFFER = 0x88ED		# GL_PIXEL_PACK_BUFFER_BINDING

# Pointer arguments where GL defines "NULL": a command name pattern, the
# parameter names (None: all pointers of the command), whether the rule is
# for inputs ('const') or outputs, and the policy: 'accepted', ('zero',
# count) for an argument that makes GL read nothing when zero, or the
# buffer binding that must be non-zero for "NULL" to be offset 0 into it
# (GL reads client memory at a null address otherwise, at the call or at
# the next draw).  Such an offset argument also takes a non-negative
# integer, the offset in bytes, under the same condition.  Arrays of
# pointers (glMultiDrawElements' indices) are client memory whatever is
# bound, so a binding rule applies only to single pointers.
NULL_RULES = [
    # A texture allocated without contents.
    (r'^gl(Compressed)?(Tex|Texture|MultiTex)Image[123]D', ('pixels', 'data'), 'const', 'accepted'),
    (r'^gl(Compressed)?(Tex|Texture|MultiTex)SubImage[123]D', ('pixels', 'data'), 'const',
     UNPACK_BUFFER),
    # glBitmap of no width only moves the raster position (the usual idiom).
    (r'^glBitmap$', ('bitmap',), 'const', ('zero', 'width')),
    (r'^gl(DrawPixels|Bitmap|PolygonStipple|ColorTable|ColorSubTable|ConvolutionFilter[12]D'
     r'|SeparableFilter2D)(?!Parameter)', None, 'const', UNPACK_BUFFER),
    # A buffer allocated without contents.
    (r'^gl(Named)?Buffer(Data|Storage)', ('data',), 'const', 'accepted'),
    (r'^gl(Named)?BufferStorageExternalEXT', ('data',), 'const', 'accepted'),
    # Offsets into the array, element and indirect buffers.
    (r'Pointer|^glInterleavedArrays', ('pointer', 'ptr'), 'const', ARRAY_BUFFER),
    (r'^gl(Multi)?Draw', ('indices',), 'const', ELEMENT_BUFFER),
    (r'^gl(Multi)?Draw', ('indirect',), 'const', INDIRECT_BUFFER),
    # Pixel outputs: offsets into the pack buffer.
    (r'^gl(Readn?Pixels|Get(n|Compressed|nCompressed)?Tex(ture)?(Sub)?Image'
     r'|GetTextureSubImage|GetCompressedTextureSubImage)', ('pixels', 'img', 'data'), 'output',
     PACK_BUFFER),
    # A whole range of bindings cleared.
    (r'^glBind(Buffers|Textures|Samplers|ImageTextures|VertexBuffers)(Base|Range)?$', None,
     'const', 'accepted'),
    (r'^glVertexArrayVertexBuffers$', None, 'const', 'accepted'),
    # No attributes.
    (r'^glEGLImageTarget', ('attrib_list',), 'const', 'accepted'),
    # The callback's data, and the message log's optional arrays.
    (r'', ('userParam',), 'const', 'accepted'),
    (r'^glGetDebugMessageLog', None, 'output', 'accepted'),
    # Optional lengths: strings are then read to their end.
    (r'', ('length', 'lengths'), 'const', 'accepted'),
]


# The types of the arguments that count an array's elements (not enums).
COUNT_TYPES = ('GLsizei', 'GLint', 'GLuint', 'GLsizeiptr', 'GLint64')


def bare_count(param):
    """The parameter naming an array's length, when the registry's len is one."""
    if not param.len:
        return None
    match = re.fullmatch(r'(?:COMPSIZE\()?(\w+)\)?(?:\*\d+)?', param.len)
    return match.group(1) if match else None


def string_lengths(command):
    """The parameters giving how many bytes of a string argument GL reads.

    A negative one means "up to the terminating zero" wherever gl.xml ties
    a length to a 'const GLchar *' (glNamedStringARB, glDebugMessageInsert,
    glObjectLabel ...), whatever its value; it is passed on as -1, the
    value every implementation reads so (Mesa 22.3 copies -5 bytes).
    """
    return {string_length(command, p) for p in command.params if p.kind == 'string'} - {None}


def count_params(command):
    """The integer parameters that count the elements or bytes of an array argument.

    Each is named in the len of a pointer or list-of-strings argument
    (n, count, bufSize, size, width ...).  Negative, it is refused before
    GL is called: GL gives no such count a meaning, and Mesa reads or
    frees memory by some of them before it checks (glBindImageTextures
    8 -1 $v ends the process).
    """
    skip = string_lengths(command)
    counts = []
    for p in command.params:
        if p.kind not in ('pointer', 'strings') or not p.len:
            continue
        for name in re.findall(r'[A-Za-z_]\w*', p.len):
            other = command.param(name)
            if name == 'COMPSIZE' or other is None or other is p or name in skip:
                continue
            if other.depth == 0 and other.kind in ('i32', 'i64') and other not in counts:
                counts.append(other)
    return counts


# The kinds of list elements an input array of each base type takes.
LIST_KINDS = {
    'GLfloat': 'f32', 'GLclampf': 'f32', 'GLdouble': 'f64', 'GLclampd': 'f64',
    'GLint': 'i32', 'GLsizei': 'i32', 'GLfixed': 'i32', 'GLclampx': 'i32',
    'GLuint': 'u32', 'GLenum': 'u32', 'GLbitfield': 'u32',
    'GLshort': 'i16', 'GLushort': 'u16', 'GLhalf': 'u16', 'GLhalfARB': 'u16', 'GLhalfNV': 'u16',
    'GLbyte': 'i8', 'GLubyte': 'u8', 'GLboolean': 'u8',
    'GLint64': 'i64', 'GLint64EXT': 'i64', 'GLintptr': 'i64', 'GLsizeiptr': 'i64',
    'GLuint64': 'u64', 'GLuint64EXT': 'u64',
}


def element_count(command, param):
    """A C expression of how many elements GL reaches through a pointer, or None.

    From gl.xml's len: a constant (16), another argument (n, bufSize,
    size: bytes for an untyped pointer), a product (count*4), a size in
    bytes of wider elements (bufSize / 8), or
    COMPSIZE(pname) of a pname-sized query or setting, looked up in
    RgPnameCount's table (-1 for a pname it does not list).
    """
    text = param.len or ''
    match = re.fullmatch(r'(\d+)', text)
    if match:
        return match.group(1)
    match = re.fullmatch(r'(\w+)(?:\*(\d+))?', text)
    if match:
        other = command.param(match.group(1))
        if other is None or other.depth != 0 or other.kind not in ('i32', 'i64', 'u32'):
            return None
        factor = ' * %s' % match.group(2) if match.group(2) else ''
        return '(int64_t) a_%s%s' % (other.name, factor)
    match = re.fullmatch(r'(\w+) / (\d+)', text)
    if match:
        # A size in bytes of an array of wider elements (glGetnUniformdv).
        other = command.param(match.group(1))
        if other is not None and other.depth == 0 and other.kind in ('i32', 'i64'):
            return '(int64_t) a_%s / %s' % (other.name, match.group(2))
    match = re.fullmatch(r'COMPSIZE\((\w+)\)', text)
    if match:
        other = command.param(match.group(1))
        if other is not None and other.depth == 0 and other.base == 'GLenum' \
                and (other.name == 'pname' or INDEXED_GETTER.search(command.name)):
            return 'RgPnameCount(a_%s)' % other.name
    form = STATE_LENGTHS.get(text)
    if form and all(command.param(n) is not None and command.param(n).depth == 0
                    for n in re.findall(r'a_(\w+)', form)):
        return form
    if text in TEXTURE_LEVEL_LENGTHS:
        # The image of a texture level (glGetTexImage, glGetCompressedTexImage),
        # by the level's size as GL states it.
        first = command.params[0].name
        by = {'texture': 'RG_TEXTURE_NAMED', 'texunit': 'RG_TEXTURE_UNIT'}.get(first,
                                                                              'RG_TEXTURE_BOUND')
        level = 'a_lod' if command.param('lod') else 'a_level'
        formats = 'a_format, a_type' if command.param('format') else '0, 0'
        return 'RgTexLevelBytes(%s, %s, a_target, %s, %s)' % (
            by, 'a_' + first if by != 'RG_TEXTURE_BOUND' else '0', level, formats)
    return None


# The lengths of a texture level's image, uncompressed and compressed.
TEXTURE_LEVEL_LENGTHS = ('COMPSIZE(target,level,format,type)', 'COMPSIZE(target,level)',
                         'COMPSIZE(target,lod)')

# The indexed getters, whose pname gl.xml names target (glGetIntegeri_v),
# and NV's 64-bit one, whose pname is value.
INDEXED_GETTER = re.compile(r'^glGet\w*(i_v|Indexedv)\w*$|^glGetIntegerui64v')

# COMPSIZE forms computed from several arguments or from GL's state
# (gl/state_lengths.cpp): C expressions of the values GL reaches.
STATE_LENGTHS = {
    'COMPSIZE(format,type)': 'RgPixelBytes(a_format, a_type)',
    # GL_COLOR: four values; GL_DEPTH, GL_STENCIL: one.
    'COMPSIZE(buffer)': '(a_buffer == 0x1800 ? 4 : 1)',
    'COMPSIZE(n,type)': 'RgTypedBytes(a_n, a_type)',
    'COMPSIZE(target,stride,order)': 'RgMapValues(a_target, a_stride, a_order, 0, 1)',
    'COMPSIZE(target,ustride,uorder,vstride,vorder)':
        'RgMapValues(a_target, a_ustride, a_uorder, a_vstride, a_vorder)',
    'COMPSIZE(target,query)': 'RgMapQueryCount(a_target, a_query)',
    'COMPSIZE(map)': 'RgPixelMapCount(a_map)',
    'COMPSIZE(size)': '(int64_t) a_size',
    'COMPSIZE(program,uniformBlockIndex,pname)':
        'RgBlockQueryCount(a_program, a_uniformBlockIndex, a_pname)',
    'COMPSIZE(program,bufferIndex,pname)': 'RgBlockQueryCount(a_program, a_bufferIndex, a_pname)',
    # Indices read from client memory where no element buffer is bound.
    'COMPSIZE(count,type)': 'RgTypedBytes(a_count, a_type)',
    # Draw commands read from client memory where no indirect buffer is bound.
    'INDIRECT(drawcount,stride,16)': 'RgIndirectBytes(a_drawcount, a_stride, 16)',
    'INDIRECT(drawcount,stride,20)': 'RgIndirectBytes(a_drawcount, a_stride, 20)',
    'INDIRECT(maxdrawcount,stride,16)': 'RgIndirectBytes(a_maxdrawcount, a_stride, 16)',
    'INDIRECT(maxdrawcount,stride,20)': 'RgIndirectBytes(a_maxdrawcount, a_stride, 20)',
    'INDIRECT(primcount,stride,16)': 'RgIndirectBytes(a_primcount, a_stride, 16)',
    'INDIRECT(primcount,stride,20)': 'RgIndirectBytes(a_primcount, a_stride, 20)',
    # One mode a primitive, modestride bytes apart (0: the same one).
    'COMPSIZE(primcount,modestride)': 'RgStridedCount(a_primcount, a_modestride, 4)',
    'COMPSIZE(program,location)': 'RgUniformValues(a_program, a_location)',
    'COMPSIZE(programObj,location)': 'RgUniformValues(a_programObj, a_location)',
    'COMPSIZE(target,pname)': 'RgProgramStringBytes(0, a_target, a_pname)',
    'COMPSIZE(program,target,pname)': 'RgProgramStringBytes(a_program, a_target, a_pname)',
}


def image_bytes(command, param):
    """A C expression of the bytes of an image GL packs or unpacks through a pointer, or None.

    Bitmaps (glBitmap, the polygon stipple) are images of GL_BITMAP type.
    gl.xml's COMPSIZE(format,type,width[,height[,depth]]) of the pixel
    transfers (glReadPixels, glDrawPixels, glTexImage2D, glTexSubImage3D ...),
    laid out by the pack state for an output, the unpack state for an input.
    """
    pack = 0 if param.const else 1
    # Bitmaps: glBitmap's, and the 32 x 32 stipple pattern.
    if command.name == 'glBitmap' and param.name == 'bitmap':
        return 'RgImageBytes(0x1900, 0x1A00, a_width, a_height, 1, 0)'
    if command.name in ('glPolygonStipple', 'glGetPolygonStipple') and param.name == 'mask':
        return 'RgImageBytes(0x1900, 0x1A00, 32, 32, 1, %d)' % pack
    match = re.fullmatch(r'COMPSIZE\(format,type,width(,height)?(,depth)?\)', param.len or '')
    if not match or param.base not in ('void', 'GLvoid'):
        return None
    for name in ('format', 'type', 'width', 'height', 'depth'):
        if (name == 'height' and not match.group(1)) or (name == 'depth' and not match.group(2)):
            continue
        if command.param(name) is None or command.param(name).depth != 0:
            return None
    return 'RgImageBytes(a_format, a_type, a_width, %s, %s, %d)' % (
        'a_height' if match.group(1) else '1', 'a_depth' if match.group(2) else '1', pack)


def reach(command, param):
    """(count, element size) C expressions of what GL reaches through a pointer, or None."""
    if param.kind != 'pointer' or param.depth != 1:
        return None
    image = image_bytes(command, param)
    if image:
        return image, '1'
    count = element_count(command, param)
    if count is None:
        return None
    # A query by pname writes at least one value, whatever the pname.
    count = count.replace('RgPnameCount(', 'RgPnameAtLeastOne(')
    if param.base in ('void', 'GLvoid'):
        return count, '1'
    if param.base in ('struct _cl_context', 'struct _cl_event'):
        return None
    return count, 'sizeof(%s)' % param.base


def takes_list(command, param):
    """Whether a list of numbers is taken for the argument: a const input array
    of numbers whose length is known, that GL does not keep after the call."""
    return (param.kind == 'pointer' and param.const and param.depth == 1
            and param.base in LIST_KINDS and not offset_binding(command, param)
            and element_count(command, param) is not None and not image_bytes(command, param))


def string_length(command, param):
    """The integer parameter giving how many bytes of a string GL reads, if any."""
    match = re.fullmatch(r'(?:COMPSIZE\()?([\w,]+)\)?', param.len or '')
    for name in (match.group(1).split(',') if match else ()):
        other = command.param(name)
        if name != param.name and other is not None and other.depth == 0 \
                and other.kind in ('i32', 'i64', 'u32'):
            return name
    return None


def null_policy(command, param):
    """How "NULL" is taken: 'accepted', 'refused', ('zero', count) or ('bound', binding).

    "NULL" passes where a rule above names the argument, for an optional
    length output, and where an array's length argument is zero (GL reads
    nothing) -- ('zero', count); an offset of 0 passes while the buffer it
    points into is bound -- ('bound', binding).  It is refused everywhere
    else, so no query writes and no upload reads through a null pointer.
    """
    if param.kind == 'handle':
        return 'accepted' if HANDLES[param.base][1] else 'refused'
    for pattern, names, direction, policy in NULL_RULES:
        if (re.search(pattern, command.name) and (names is None or param.name in names)
                and (direction == 'const') == param.const):
            if policy == 'accepted' or isinstance(policy, tuple):
                return policy
            if param.depth == 1:
                return ('bound', policy)
    if param.name == 'length' and param.base == 'GLsizei' and param.len == '1':
        return 'accepted'
    count = bare_count(param)
    if count and command.param(count) is not None and command.param(count).depth == 0 \
            and command.param(count).base in COUNT_TYPES:
        return ('zero', count)
    return 'refused'


# --- checked mode ------------------------------------------------------------------

# Group name -> index into rgEnumGroups, for the groups GLenum arguments
# are checked against; filled by main() before any wrapper is written.
GROUP_INDEX = {}

# Checks of the object an argument names, made in checked mode before the
# call, for calls that end the process inside Mesa 22.3 with arguments of
# the right types and groups (a command-level fuzz found them).  The
# command gets a wrapper of its own.
STATE_CHECKS = {
    # A level other than 0 of a texture that has only one (buffer,
    # rectangle, multisample), or a negative level.
    'glInvalidateTexSubImage':
        'RuvexglTextureLevelCheck(interp, a_texture, a_level, "glInvalidateTexSubImage", 2)',
    # A target that names no image, or a level without one.
    'glGetCompressedTextureImageEXT':
        'RuvexglTextureImageCheck(interp, RG_TEXTURE_NAMED, a_texture, a_target, a_lod, '
        '"glGetCompressedTextureImageEXT", 2)',
    'glGetCompressedMultiTexImageEXT':
        'RuvexglTextureImageCheck(interp, RG_TEXTURE_UNIT, a_texunit, a_target, a_lod, '
        '"glGetCompressedMultiTexImageEXT", 2)',
}
# Attributes past the context's, which Mesa does not check for the NV forms.
for size in (1, 2, 3, 4):
    for kind in ('d', 'f', 's', 'hv') + (('ub',) if size == 4 else ()):
        name = 'glVertexAttribs%d%s%sNV' % (size, kind, '' if kind == 'hv' else 'v')
        STATE_CHECKS[name] = 'RuvexglAttribRangeCheck(interp, a_index, a_%s, "%s")' % (
            'count' if kind != 'hv' else 'n', name)
for dimensions in (1, 2, 3):
    STATE_CHECKS["glMultiTexSubImage%dDEXT" % dimensions] = (
        'RuvexglTextureImageCheck(interp, RG_TEXTURE_UNIT, a_texunit, a_target, a_level, '
        '"glMultiTexSubImage%dDEXT", 2)' % dimensions)

# Texts with a length that Mesa 22.3 reads to their terminating zero all
# the same (its program parser runs strlen): the block must hold a zero.
READ_TO_ZERO = {
    ('glProgramStringARB', 'string'),
    ('glNamedProgramStringEXT', 'string'),
}

# What checked mode does after the call instead of asking glGetError: not
# after the query itself, which would take the error the script asks for;
# not between glBegin and glEnd, where asking is an error itself (glEnd
# asks for what happened since glBegin).  Each gets a wrapper of its own.
AFTER_CALL = {
    'glGetError': None,
    'glBegin': 'if (checked) RuvexglBegan(interp);',
    'glEnd': 'if (checked && RuvexglAfterEnd(interp, "glEnd") != TCL_OK) return TCL_ERROR;',
}


# Values the registry leaves out of a group that the OpenGL standard
# puts in it (found by running the tests and demos checked).  Without
# them checked mode would refuse right calls.
GROUP_ADDITIONS = {
    # glLight: the colours as well as the geometry.
    'LightParameter': ('GL_AMBIENT', 'GL_DIFFUSE', 'GL_SPECULAR'),
    # glColorPointer takes every type of the OpenGL 2.1 table.
    'ColorPointerType': ('GL_SHORT', 'GL_INT', 'GL_FLOAT', 'GL_DOUBLE'),
}


def enum_group(param):
    """The index of the group a GLenum argument is checked against, or -1."""
    if param.depth == 0 and param.base == 'GLenum' and param.group in GROUP_INDEX:
        return GROUP_INDEX[param.group]
    return -1


def read_enum_registry(path):
    """The enumerant groups and names: ({group: sorted values}, [(value, rank, name)]).

    Values are those of the `gl` API.  A name's rank orders the names of
    one value: first the core versions' (by version), then extensions'
    (ARB and KHR, then EXT, then the vendors'); names of equal rank in
    alphabetical order.  Names that no version or extension of the `gl`
    API requires (those of OpenGL ES only) are left out.
    """
    root = ET.parse(path).getroot()
    values = {}
    groups = {}
    for block in root.findall('enums'):
        for element in block.findall('enum'):
            if element.get('api') not in (None, 'gl'):
                continue
            name = element.get('name')
            value = int(element.get('value'), 0) & 0xFFFFFFFFFFFFFFFF
            values[name] = value
            for group in (element.get('group') or '').split(','):
                if group:
                    groups.setdefault(group, set()).add(value & 0xFFFFFFFF)
    for group, added in GROUP_ADDITIONS.items():
        groups.setdefault(group, set()).update(values[name] for name in added)
    ranks = {}

    def required(container, rank):
        for require in container.findall('require'):
            if require.get('api') not in (None, 'gl'):
                continue
            for element in require.findall('enum'):
                name = element.get('name')
                if name in values and ranks.get(name, 1 << 30) > rank:
                    ranks[name] = rank

    for feature in root.findall('feature'):
        if feature.get('api') == 'gl':
            major, minor = feature.get('number').split('.')
            required(feature, int(major) * 10 + int(minor))
    for extension in root.find('extensions'):
        if 'gl' in extension.get('supported', '').split('|'):
            vendor = extension.get('name').split('_')[1]
            required(extension, 100 if vendor in ('ARB', 'KHR') else 101 if vendor == 'EXT' else 102)
    names = sorted((value, ranks[name], name) for name, value in values.items() if name in ranks)
    return {g: sorted(v) for g, v in groups.items()}, names


def used_groups(commands, groups):
    """The groups some GLenum argument of the commands is checked against, sorted."""
    used = set()
    for command in commands:
        for p in command.params:
            if p.depth == 0 and p.base == 'GLenum' and p.group in groups:
                used.add(p.group)
    return sorted(used)


def write_enum_tables(path, groups, used, names):
    """glregistry_enums.cpp: the groups' sorted values and the names by value."""
    out = Writer()
    out.add(HEADER)
    out.add('#include "commands.h"')
    out.add('')
    flat = []
    out.add('extern const RgEnumGroup rgEnumGroups[] = {')
    for group in used:
        # Texture units are GL_TEXTURE0 + i for any i the context has, not
        # only the 32 the registry lists.
        kind = 'RG_GROUP_TEXTURE_UNITS' if group == 'TextureUnit' else 'RG_GROUP_LISTED'
        out.add('    {"%s", %d, %d, %s},' % (group, len(flat), len(groups[group]), kind))
        flat.extend(groups[group])
    out.add('};')
    out.add('extern const int rgEnumGroupCount = %d;' % len(used))
    out.add('extern const uint32_t rgEnumGroupValues[] = {')
    for i in range(0, len(flat), 8):
        out.add('    ' + ', '.join('0x%X' % v for v in flat[i:i + 8]) + ',')
    out.add('    0};')
    out.add('')
    out.add('extern const RgEnumName rgEnumNames[] = {')
    for value, rank, name in names:
        out.add('    {"%s", 0x%Xull},' % (name, value))
    out.add('};')
    out.add('extern const int rgEnumNameCount = %d;' % len(names))
    out.save(path)


def write_checks(out, checks, indent='    ', declare=False):
    """The checked mode's checks before the call (a list of C conditions
    that each return TCL_ERROR when they fail), under one test of the mode.

    Returns the C expression the after-call check tests: `checked`, the
    mode as read before the call, or where nothing is checked before it
    (and `declare` asks for no variable), the mode read after the call, so
    that nothing is held across it: measurably cheaper in the commonest
    wrappers (bench/gl_calls.cpp).
    """
    if not checks and not declare:
        return 'RuvexglChecking(interp)'
    out.add(indent + 'const bool checked = RuvexglChecking(interp);')
    if checks:
        out.add(indent + 'if (checked) {')
        for check in checks:
            out.add(indent + '    if (%s != TCL_OK) return TCL_ERROR;' % check)
        out.add(indent + '}')
    return 'checked'


def write_after_call(out, checked, name_expr, indent='    ', command=None):
    """The checked mode's glGetError after the call (or what AFTER_CALL says)."""
    if command in AFTER_CALL:
        if AFTER_CALL[command]:
            out.add(indent + AFTER_CALL[command])
        return
    out.add(indent + 'if (%s && RuvexglAfterCall(interp, %s) != TCL_OK) return TCL_ERROR;' % (
        checked, name_expr))


# --- reading the registry --------------------------------------------------------

def read_registry(path, legacy, ignored):
    root = ET.parse(path).getroot()
    commands = {}
    for element in root.find('commands'):
        command = Command(element)
        commands[command.name] = command

    enums = {}
    for group in root.findall('enums'):
        for element in group.findall('enum'):
            api = element.get('api')
            if api not in (None, 'gl'):
                continue
            enums[element.get('name')] = (element.get('value'), element.get('type'))

    wanted_commands = {}
    wanted_enums = set()

    def requires(container):
        for require in container.findall('require'):
            if require.get('api') not in (None, 'gl'):
                continue
            yield require

    for feature in root.findall('feature'):
        if feature.get('api') != 'gl':
            continue
        major, minor = feature.get('number').split('.')
        version = int(major) * 10 + int(minor)
        for require in requires(feature):
            for element in require.findall('command'):
                command = commands[element.get('name')]
                if command.version == 0 or version < command.version:
                    command.version = version
                wanted_commands[command.name] = command
            for element in require.findall('enum'):
                wanted_enums.add(element.get('name'))

    extension_names = set()
    for extension in root.find('extensions'):
        if 'gl' not in extension.get('supported', '').split('|'):
            continue
        name = extension.get('name')
        extension_names.add(name)
        for require in requires(extension):
            for element in require.findall('command'):
                command = commands[element.get('name')]
                if name not in command.extensions:
                    command.extensions.append(name)
                wanted_commands[command.name] = command
            for element in require.findall('enum'):
                wanted_enums.add(element.get('name'))

    generated = [wanted_commands[n] for n in sorted(wanted_commands)]
    for command in generated:
        add_lengths(command)
    for command in generated:
        if command.name in legacy['functions'] and command.name not in ignored:
            take_legacy_declaration(command, legacy)
    # gl.h's values, as its commands were first bound with them.
    enumerants = [(name, value, False) for name, value in sorted(legacy['defines'].items())]
    for name in sorted(wanted_enums):
        if name in legacy['defines']:
            continue
        value, kind = enums[name]
        enumerants.append((name, int(value, 0), kind == 'ull'))
    enumerants.sort()
    types = []
    for element in root.find('types'):
        if element.get('api') not in (None, 'gl'):
            continue
        text = element.text or ''
        for part in element:
            text += 'APIENTRY' if part.tag == 'apientry' else (part.text or '')
            text += part.tail or ''
        types.append(text)
    return generated, sorted(extension_names), enumerants, types


def swig_type_of(declaration):
    """SWIG's name for the type of a C parameter declaration ('const GLfloat *v')."""
    array = re.search(r'\[(\d+)\]\s*$', declaration)
    if array:
        # 'const GLdouble m[16]' is 'GLdouble const [16]'.
        words = re.sub(r'\w+\s*\[.*', '', declaration).split()
        const = 'const' in words
        base = ' '.join(w for w in words if w != 'const')
        return base + (' const' if const else '') + ' [%s]' % array.group(1)
    words = declaration.replace('*', ' * ').split()
    if words and re.fullmatch(r'\w+', words[-1]) and len(words) > 1:
        words = words[:-1]
    const = words[0] == 'const'
    words = [w for w in words if w != 'const']
    depth = words.count('*')
    base = ' '.join(w for w in words if w != '*')
    if depth == 0:
        return base
    return base + (' const' if const else '') + ' ' + '*' * depth


def read_legacy(header, ignored_file):
    with open(header) as f:
        text = f.read()
    functions = {}
    names = {}
    for name, params in re.findall(r'GLAPI[^;(]*GLAPIENTRY\s+(\w+)\s*\(([^)]*)\)', text):
        params = [p.strip() for p in params.split(',') if p.strip() != 'void']
        functions[name] = [swig_type_of(p) for p in params]
        names[name] = [re.findall(r'[A-Za-z_]\w*', re.sub(r'\[.*', '', p))[-1] for p in params]
    defines = {name: int(value, 0) for name, value in
               re.findall(r'^#define\s+(GL_\w+)\s+(0x[0-9A-Fa-f]+|\d+)\s*$', text, re.M)}
    with open(ignored_file) as f:
        ignored = set(re.findall(r'%ignore\s+(\w+)\s*;', f.read()))
    return {'functions': functions, 'names': names, 'defines': defines}, ignored


# Lengths gl.xml leaves out, from the OpenGL standard: the names
# glCreateMemoryObjectsEXT makes.  (The stipple pattern is a bitmap:
# image_bytes.)
LENGTH_ADDITIONS = {
    ('glCreateMemoryObjectsEXT', 'memoryObjects'): 'n',
    # The DSA forms of sized commands, which gl.xml leaves without one.
    ('glNamedBufferData', 'data'): 'size',
    ('glGetNamedBufferSubData', 'data'): 'size',
    ('glLGPUNamedBufferSubDataNVX', 'data'): 'size',
    ('glMulticastBufferSubDataNV', 'data'): 'size',
    ('glClearNamedBufferData', 'data'): 'COMPSIZE(format,type)',
    ('glClearNamedBufferSubData', 'data'): 'COMPSIZE(format,type)',
    ('glClearNamedFramebufferfv', 'value'): 'COMPSIZE(buffer)',
    ('glClearNamedFramebufferiv', 'value'): 'COMPSIZE(buffer)',
    ('glClearNamedFramebufferuiv', 'value'): 'COMPSIZE(buffer)',
    ('glNamedFramebufferDrawBuffers', 'bufs'): 'n',
    ('glInvalidateNamedFramebufferData', 'attachments'): 'numAttachments',
    ('glInvalidateNamedFramebufferSubData', 'attachments'): 'numAttachments',
    ('glVertexArrayVertexBuffers', 'buffers'): 'count',
    ('glVertexArrayVertexBuffers', 'offsets'): 'count',
    ('glVertexArrayVertexBuffers', 'strides'): 'count',
    ('glTextureParameterfv', 'param'): 'COMPSIZE(pname)',
    ('glTextureParameteriv', 'param'): 'COMPSIZE(pname)',
    ('glTextureParameterIiv', 'params'): 'COMPSIZE(pname)',
    ('glTextureParameterIuiv', 'params'): 'COMPSIZE(pname)',
    ('glMemoryObjectParameterivEXT', 'params'): 'COMPSIZE(pname)',
    ('glSemaphoreParameterivNV', 'params'): 'COMPSIZE(pname)',
    ('glSemaphoreParameterui64vEXT', 'params'): 'COMPSIZE(pname)',
    ('glSpecializeShader', 'pConstantIndex'): 'numSpecializationConstants',
    ('glSpecializeShader', 'pConstantValue'): 'numSpecializationConstants',
    ('glSpecializeShaderARB', 'pConstantIndex'): 'numSpecializationConstants',
    ('glSpecializeShaderARB', 'pConstantValue'): 'numSpecializationConstants',
    ('glVertexAttribL1ui64vARB', 'v'): '1',
    ('glMatrixLoad3x2fNV', 'm'): '6',
    ('glMatrixMult3x2fNV', 'm'): '6',
    ('glMatrixLoad3x3fNV', 'm'): '9',
    ('glMatrixMult3x3fNV', 'm'): '9',
    ('glMatrixLoadTranspose3x3fNV', 'm'): '9',
    ('glMatrixMultTranspose3x3fNV', 'm'): '9',
    ('glGetCoverageModulationTableNV', 'v'): 'bufSize',
    ('glGetPerfQueryDataINTEL', 'data'): 'dataSize',
    ('glTextureSubImage1D', 'pixels'): 'COMPSIZE(format,type,width)',
    ('glTextureSubImage2D', 'pixels'): 'COMPSIZE(format,type,width,height)',
    ('glTextureSubImage3D', 'pixels'): 'COMPSIZE(format,type,width,height,depth)',
    ('glCompressedTextureSubImage1D', 'data'): 'imageSize',
    ('glCompressedTextureSubImage2D', 'data'): 'imageSize',
    ('glCompressedTextureSubImage3D', 'data'): 'imageSize',
    ('glDrawArraysIndirect', 'indirect'): '16',
    ('glDrawElementsIndirect', 'indirect'): '20',
    ('glMultiDrawArraysIndirect', 'indirect'): 'INDIRECT(drawcount,stride,16)',
    ('glMultiDrawElementsIndirect', 'indirect'): 'INDIRECT(drawcount,stride,20)',
    ('glMultiDrawArraysIndirectCount', 'indirect'): 'INDIRECT(maxdrawcount,stride,16)',
    ('glMultiDrawArraysIndirectCountARB', 'indirect'): 'INDIRECT(maxdrawcount,stride,16)',
    ('glMultiDrawElementsIndirectCount', 'indirect'): 'INDIRECT(maxdrawcount,stride,20)',
    ('glMultiDrawElementsIndirectCountARB', 'indirect'): 'INDIRECT(maxdrawcount,stride,20)',
    ('glMultiDrawArraysIndirectAMD', 'indirect'): 'INDIRECT(primcount,stride,16)',
    ('glMultiDrawElementsIndirectAMD', 'indirect'): 'INDIRECT(primcount,stride,20)',
    # GL_NONE or NULL: nothing else is defined yet.
    ('glEGLImageTargetTexStorageEXT', 'attrib_list'): '1',
    ('glEGLImageTargetTextureStorageEXT', 'attrib_list'): '1',
    ('glGetTextureImage', 'pixels'): 'bufSize',
    ('glGetTextureSubImage', 'pixels'): 'bufSize',
    ('glGetCompressedTextureImage', 'pixels'): 'bufSize',
    ('glGetCompressedTextureSubImage', 'pixels'): 'bufSize',
    # The named form needs the target too.
    ('glGetNamedProgramStringEXT', 'string'): 'COMPSIZE(program,target,pname)',
    # Sizes in bytes of the robust getters.
    ('glGetnMapfv', 'v'): 'bufSize / 4',
    ('glGetnMapiv', 'v'): 'bufSize / 4',
    ('glGetnMapdv', 'v'): 'bufSize / 8',
    ('glGetnPixelMapfv', 'values'): 'bufSize / 4',
    ('glGetnPixelMapuiv', 'values'): 'bufSize / 4',
    ('glGetnPixelMapusv', 'values'): 'bufSize / 2',
    # Arrays of count viewports, rectangles, ranges, sample locations.
    ('glViewportArrayv', 'v'): 'count*4',
    ('glMulticastViewportArrayvNVX', 'v'): 'count*4',
    ('glScissorArrayv', 'v'): 'count*4',
    ('glScissorExclusiveArrayvNV', 'v'): 'count*4',
    ('glMulticastScissorArrayvNVX', 'v'): 'count*4',
    ('glWindowRectanglesEXT', 'box'): 'count*4',
    ('glDepthRangeArrayv', 'v'): 'count*2',
    ('glDepthRangeArraydvNV', 'v'): 'count*2',
    ('glTransformFeedbackAttribsNV', 'attribs'): 'count*3',
    ('glFramebufferSampleLocationsfvARB', 'v'): 'count*2',
    ('glFramebufferSampleLocationsfvNV', 'v'): 'count*2',
    ('glNamedFramebufferSampleLocationsfvARB', 'v'): 'count*2',
    ('glNamedFramebufferSampleLocationsfvNV', 'v'): 'count*2',
    ('glMulticastFramebufferSampleLocationsfvNV', 'v'): 'count*2',
    # One count for each of the uniforms named.
    ('glGetActiveUniformsiv', 'params'): 'uniformCount',
    ('glGetUniformIndices', 'uniformIndices'): 'uniformCount',
    ('glGetActiveAtomicCounterBufferiv', 'params'): 'COMPSIZE(program,bufferIndex,pname)',
}


def add_lengths(command):
    """Lengths gl.xml omits: LENGTH_ADDITIONS, and the output of a query by
    pname that gl.xml gives none (the DSA getters: glGetNamedBufferParameteriv)."""
    pname = command.param('pname')
    for p in command.params:
        if (command.name, p.name) in LENGTH_ADDITIONS:
            p.len = LENGTH_ADDITIONS[(command.name, p.name)]
        elif p.len is None and p.kind == 'pointer' and p.depth == 1 and not p.const \
                and pname is not None and pname.base == 'GLenum' and pname.depth == 0:
            p.len = 'COMPSIZE(pname)'


def take_legacy_declaration(command, legacy):
    """A gl.h command keeps gl.h's parameter names and types in its usage and messages.

    Its conversions are gl.xml's (gl.h's GLclampf is gl.xml's GLfloat:
    both are floats), and it calls the function libGL exports, as any
    program linked with libGL does, context or none.
    """
    shown = legacy['functions'][command.name]
    names = legacy['names'][command.name]
    if len(shown) != len(command.params):
        raise ValueError('%s: gl.h and gl.xml differ in parameters' % command.name)
    for p, t, n in zip(command.params, shown, names):
        p.shown = t
        p.label = n
    command.direct = True


# --- writing the wrappers ----------------------------------------------------------

SCALAR_CODE = {
    'i32': ('int32_t', 'RgInt(interp, {obj}, &{var}, {cmd}, {num}, "{type}")'),
    'u32': ('uint32_t', 'RgUint(interp, {obj}, &{var}, {cmd}, {num}, "{type}")'),
    'u16': ('uint64_t', 'RgUnsigned(interp, {obj}, 65535u, &{var}, {cmd}, {num}, "{type}")'),
    'u8': ('uint64_t', 'RgUnsigned(interp, {obj}, 255u, &{var}, {cmd}, {num}, "{type}")'),
    'i16': ('long', 'RgSigned(interp, {obj}, -32768, 32767, &{var}, {cmd}, {num}, "{type}")'),
    'i8': ('long', 'RgSigned(interp, {obj}, -128, 127, &{var}, {cmd}, {num}, "{type}")'),
    'f32': ('float', 'RgFloat(interp, {obj}, &{var}, {cmd}, {num}, "{type}")'),
    'f64': ('double', 'RgDouble(interp, {obj}, &{var}, {cmd}, {num}, "{type}")'),
    'i64': ('int64_t', 'RgInt64(interp, {obj}, &{var}, {cmd}, {num}, "{type}")'),
    'u64': ('uint64_t', 'RgUnsigned(interp, {obj}, UINT64_MAX, &{var}, {cmd}, {num}, "{type}")'),
}


def null_condition(policy, var, name_of, present):
    """The C condition refusing a "NULL" that a conditional policy does not let pass."""
    if isinstance(policy, tuple) and policy[0] == 'zero' and policy[1] in present:
        return '!%s && %s != 0' % (var, name_of(policy[1]))
    if isinstance(policy, tuple) and policy[0] == 'bound':
        return '!%s && !RuvexglBufferBound(0x%04X)' % (var, policy[1])
    return None


def offset_binding(command, param):
    """The binding a pointer argument is an offset into (and may be an integer), or None."""
    policy = null_policy(command, param)
    if isinstance(policy, tuple) and policy[0] == 'bound':
        return policy[1]
    return None


def string_output(command):
    """(text, size, length) parameters of a command with one string output, else None."""
    if command.ret != 'void':
        return None
    outputs = [p for p in command.params
               if p.base in CHARS and p.depth == 1 and not p.const]
    if len(outputs) != 1:
        return None
    text = outputs[0]
    size = command.param(text.len) if text.len else None
    if size is None or size.depth != 0 or size.base != 'GLsizei':
        return None
    # The text's length output; a GLsizei size output beside it
    # (glGetTransformFeedbackVarying) stays the script's.
    length = None
    for p in command.params:
        if p.base == 'GLsizei' and p.depth == 1 and not p.const and p.len == '1' \
                and (length is None or p.name == 'length'):
            length = p
    others = [p for p in command.params if p not in (text, size, length)]
    if any(p.len and p.len in (size.name,) for p in others):
        return None
    return text, size, length


class Writer:
    def __init__(self):
        self.lines = []

    def add(self, line=''):
        self.lines.append(line)

    def save(self, path):
        with open(path, 'w') as f:
            f.write('\n'.join(self.lines) + '\n')


def command_source():
    """A Writer for a generated wrapper file, its preamble written."""
    out = Writer()
    out.add(HEADER)
    out.add('#include "glregistry_types.h"')
    out.add('#include "commands.h"')
    out.add('')
    return out


# --- commands that share a wrapper ------------------------------------------------

# The C type a shared wrapper passes for each kind of argument.
KIND_CTYPES = {
    'i32': 'int32_t', 'u32': 'uint32_t', 'u8': 'unsigned char', 'u16': 'unsigned short',
    'i8': 'signed char', 'i16': 'short', 'f32': 'float', 'f64': 'double', 'i64': 'int64_t',
    'u64': 'uint64_t', 'p': 'void *',
}

# Result kinds: the C type, and the statement that sets the result from r.
RESULTS = {
    'void': (None, None),
    'text': ('const unsigned char *', 'Tcl_SetObjResult(interp, RgText(r));'),
    'p': ('void *', 'Tcl_SetObjResult(interp, RuvexglNewPointer((void *) r, c->resultTag));'),
    'f32': ('float', 'Tcl_SetObjResult(interp, Tcl_NewDoubleObj((double) r));'),
    'f64': ('double', 'Tcl_SetObjResult(interp, Tcl_NewDoubleObj((double) r));'),
    'u64': ('uint64_t', 'Tcl_SetObjResult(interp, RgUnsigned64Obj(r));'),
}
for kind in ('i32', 'u32', 'u8', 'u16', 'i8', 'i16', 'i64'):
    RESULTS[kind] = (KIND_CTYPES[kind], 'Tcl_SetObjResult(interp, Tcl_NewWideIntObj((Tcl_WideInt) r));')

RESULT_TAGS = {'void *': 'RG_TAG_ANY', 'GLsync': 'RG_TAG_SYNC', 'GLVULKANPROCNV': 'RG_TAG_ANY'}


def result_code(command):
    """The statement setting the result from `r` in a command's own wrapper."""
    code = RESULTS[result_kind(command)][1] or ''
    return code.replace('c->resultTag', RESULT_TAGS.get(command.ret, 'RG_TAG_ANY'))


def result_kind(command):
    ret = command.ret
    if ret == 'void':
        return 'void'
    if ret == 'const GLubyte *':
        return 'text'
    if ret in RESULT_TAGS:
        return 'p'
    return SCALARS[ret]


def signature(command):
    """The shared wrapper's key, or None when the command needs its own wrapper."""
    if string_output(command) or command.name in STATE_CHECKS or command.name in AFTER_CALL:
        return None
    if count_params(command) or any(reach(command, p) for p in command.params):
        return None
    kinds = []
    for p in command.params:
        if p.kind in ('string', 'strings'):
            return None
        if p.kind in ('pointer', 'handle'):
            if p.base.startswith('GLDEBUGPROC') or isinstance(null_policy(command, p), tuple):
                return None
            kinds.append('p')
        else:
            kinds.append(p.kind)
    return (result_kind(command), tuple(kinds))


def signature_name(key):
    return 'sig_%s__%s' % (key[0], '_'.join(key[1]) or 'void')


def write_signature(out, key):
    """A wrapper for every command of one signature; its RgCommand is the client data."""
    ret, kinds = key
    out.add('int')
    out.add('%s(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])' %
            signature_name(key))
    out.add('{')
    out.add('    const RgCommand *c = (const RgCommand *) data;')
    rtype = RESULTS[ret][0] or 'void'
    out.add('    typedef %s (APIENTRY *Fn)(%s);' % (
        rtype, ', '.join(KIND_CTYPES[k] for k in kinds) or 'void'))
    for i, k in enumerate(kinds):
        local = {'u8': 'uint64_t', 'u16': 'uint64_t', 'i8': 'long', 'i16': 'long'}.get(
            k, KIND_CTYPES[k])
        out.add('    %s a%d = 0;' % (local, i + 1))
    out.add('    Fn fn;')
    out.add('')
    out.add('    if (RgArgCount(interp, objc, c->usage, %d) != TCL_OK) return TCL_ERROR;' % len(kinds))
    out.add('    fn = (Fn) RgEntry(interp, c->index);')
    out.add('    if (!fn) return TCL_ERROR;')
    for i, k in enumerate(kinds):
        n = i + 1
        desc = 'c->params[%d]' % i
        common = 'c->name, %d, %s.type' % (n, desc)
        if k == 'p':
            call = 'RgPointer(interp, objv[%d], &a%d, %s.tag, (RgNull) %s.null, %s)' % (
                n, n, desc, desc, common)
        else:
            call = SCALAR_CODE[k][1].format(obj='objv[%d]' % n, var='a%d' % n,
                                            cmd='c->name', num=n, type='TYPE')
            call = call.replace('"TYPE"', desc + '.type')
        out.add('    if (%s != TCL_OK) return TCL_ERROR;' % call)
    checked = write_checks(out, ['RuvexglEnumArg(interp, a%d, c->params[%d].group, c->name, %d, '
                                 'c->params[%d].type)' % (i + 1, i, i + 1, i)
                                 for i, k in enumerate(kinds) if k == 'u32'])
    args = ', '.join('(%s) a%d' % (KIND_CTYPES[k], i + 1) for i, k in enumerate(kinds))
    if ret == 'void':
        out.add('    fn(%s);' % args)
        write_after_call(out, checked, 'c->name')
    else:
        out.add('    %s r = fn(%s);' % (rtype, args))
        write_after_call(out, checked, 'c->name')
        out.add('    ' + RESULTS[ret][1])
    out.add('    return TCL_OK;')
    out.add('}')
    out.add('')


def write_descriptor(out, command, index, key, param_tables):
    """The RgCommand of a command that uses a shared wrapper; returns its name."""
    rows = []
    for p in command.params:
        if p.kind in ('pointer', 'handle'):
            null = 'RG_NULL_ACCEPTED' if null_policy(command, p) == 'accepted' else 'RG_NULL_REFUSED'
            rows.append('{"%s", %s, %s, -1}' % (p.shown, p.tag(), null))
        else:
            rows.append('{"%s", RG_TAG_ANY, RG_NULL_REFUSED, %d}' % (p.shown, enum_group(p)))
    table = '{' + ', '.join(rows) + '}'
    if table not in param_tables:
        param_tables[table] = 'params%d' % len(param_tables)
        out.add('static const RgParam %s[] = %s;' % (param_tables[table], table if rows else
                                                      '{{"", RG_TAG_ANY, RG_NULL_REFUSED, -1}}'))
    usage = 'o' * len(command.params) + ':' + command.name + ' ' + ''.join(
        p.label + ' ' for p in command.params)
    tag = RESULT_TAGS.get(command.ret, 'RG_TAG_ANY')
    out.add('static const RgCommand d_%s = {"%s", "%s", %d, %s, %s};' % (
        command.name, command.name, usage, index, tag, param_tables[table]))
    return 'd_' + command.name


def block_check(var, reach, cname, num, shown):
    """The statement checking that a pointer's block holds what GL reaches."""
    count, size = reach
    return ('if (%s && %s_available >= 0 && RgBlockHolds(interp, %s, %s_available, %s, %s, %s, %d, '
            '"%s") != TCL_OK) return TCL_ERROR;' % (var, var, var, var, count, size, cname, num, shown))


def write_command(out, command, index, form=None):
    """One wrapper.  form: None for the command itself, or its string output."""
    params = command.params
    if form:
        text, size, length = form
        script = [p for p in params if p not in (text, size, length)]
        name = 'ruvex' + command.name[2:]
    else:
        script = params
        name = command.name
    number = {p.name: i + 1 for i, p in enumerate(script)}
    usage = 'o' * len(script) + ':' + name + ' ' + ''.join(p.label + ' ' for p in script)
    cname = '"%s"' % name

    out.add('static int')
    out.add('cmd_%s(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])' % name)
    out.add('{')
    out.add('    static const char usage[] = "%s";' % usage)
    out.add('    typedef %s (APIENTRY *Fn)(%s);' % (
        command.ret, ', '.join(p.ctype for p in params) or 'void'))
    declarations = []
    body = []
    checks = []
    lists = []
    for p in script:
        var = 'a_' + p.name
        num = number[p.name]
        obj = 'objv[%d]' % num
        fmt = dict(obj=obj, var=var, cmd=cname, num=num, type=p.shown)
        if p.kind in SCALAR_CODE:
            ctype, call = SCALAR_CODE[p.kind]
            declarations.append('%s %s = 0;' % (ctype, var))
            body.append(call.format(**fmt))
        elif p.kind in ('pointer', 'handle') and offset_binding(command, p):
            declarations.append('void *%s = nullptr;' % var)
            declarations.append('int64_t %s_available = -1;' % var)
            body.append('RgOffsetPointer(interp, %s, &%s, &%s_available, %s, 0x%04X, %s, %d, "%s")' % (
                obj, var, var, p.tag(), offset_binding(command, p), cname, num, p.shown))
            if reach(command, p):
                lists.append(block_check(var, reach(command, p), cname, num, p.shown))
        elif p.kind == 'pointer' and takes_list(command, p):
            policy = null_policy(command, p)
            declarations.append('void *%s = nullptr;' % var)
            declarations.append('int64_t %s_available = -1;' % var)
            declarations.append('RgList %s_list;' % var)
            null = 'RG_NULL_REFUSED' if policy == 'refused' else 'RG_NULL_ACCEPTED'
            body.append('RgPointerOrList(interp, %s, &%s, &%s_available, &%s_list, %s, RG_LIST_%s, %s, %s, %d, "%s")' % (
                obj, var, var, var, p.tag(), LIST_KINDS[p.base].upper(), null, cname, num, p.shown))
            lists.append('if (RgListHolds(interp, &%s_list, %s, %s, %d, "%s") != TCL_OK) return TCL_ERROR;' % (
                var, element_count(command, p), cname, num, p.shown))
            lists.append(block_check(var, reach(command, p), cname, num, p.shown))
            condition = null_condition(policy, var, lambda name: 'a_' + name, number)
            if condition:
                checks.append('if (%s) return RgNullError(interp, %s, %d, "%s");' % (
                    condition, cname, num, p.shown))
        elif p.kind in ('pointer', 'handle'):
            policy = null_policy(command, p)
            declarations.append('void *%s = nullptr;' % var)
            null = 'RG_NULL_REFUSED' if policy == 'refused' else 'RG_NULL_ACCEPTED'
            if reach(command, p):
                declarations.append('int64_t %s_available = -1;' % var)
                body.append('RgPointerSpan(interp, %s, &%s, &%s_available, %s, %s, %s, %d, "%s")' % (
                    obj, var, var, p.tag(), null, cname, num, p.shown))
                lists.append(block_check(var, reach(command, p), cname, num, p.shown))
                if (command.name, p.name) in READ_TO_ZERO:
                    lists.append('if (RuvexglTerminated(interp, %s, %s_available, %s, %d, "%s") != TCL_OK) return TCL_ERROR;' % (
                        var, var, cname, num, p.shown))
            else:
                body.append('RgPointer(interp, %s, &%s, %s, %s, %s, %d, "%s")' % (
                    obj, var, p.tag(), null, cname, num, p.shown))
            condition = null_condition(policy, var, lambda name: 'a_' + name, number)
            if condition:
                checks.append('if (%s) return RgNullError(interp, %s, %d, "%s");' % (
                    condition, cname, num, p.shown))
        elif p.kind == 'string':
            declarations.append('const char *%s;' % var)
            declarations.append('int %s_bytes;' % var)
            body.append('(%s = RgString(%s, &%s_bytes), TCL_OK)' % (var, obj, var))
            count = string_length(command, p)
            if count and count in number:
                checks.append('if (RgStringLength(interp, a_%s, %s_bytes, %s, %d, "%s") != TCL_OK) return TCL_ERROR;' % (
                    count, var, cname, number[count], command.param(count).shown))
        elif p.kind == 'strings':
            declarations.append('RgStringList %s;' % var)
            body.append('RgStrings(interp, %s, &%s, %s, %d, "%s")' % (
                obj, var, cname, num, p.shown))
            count = bare_count(p)
            if count and count in number and command.param(count).depth == 0:
                checks.append('if (RgListCount(interp, a_%s, &%s, %s, %d, "%s") != TCL_OK) return TCL_ERROR;' % (
                    count, var, cname, number[count], command.param(count).shown))
                lengths = command.param('length')
                if lengths is not None and lengths.const and lengths.len == p.len \
                        and lengths.base == 'GLint' and 'length' in number:
                    checks.append('if (RgListLengths(interp, a_length, a_%s, &%s, %s, %d, "%s") != TCL_OK) return TCL_ERROR;' % (
                        count, var, cname, number['length'], lengths.shown))
    for d in declarations:
        out.add('    ' + d)
    out.add('    Fn fn;')
    out.add('')
    out.add('    if (RgArgCount(interp, objc, usage, %d) != TCL_OK) return TCL_ERROR;' % len(script))
    out.add('    fn = (Fn) RgEntry(interp, %d);' % index)
    out.add('    if (!fn) return TCL_ERROR;')
    for b in body:
        out.add('    if (%s != TCL_OK) return TCL_ERROR;' % b)
    for p in count_params(command):
        if p.name in number:
            out.add('    if (a_%s < 0) return RgNegativeCountError(interp, %s, %d, "%s");' % (
                p.name, cname, number[p.name], p.shown))
    for c in checks + lists:
        out.add('    ' + c)
    before = ['RuvexglEnumArg(interp, a_%s, %d, %s, %d, "%s")' % (
        p.name, enum_group(p), cname, number[p.name], p.shown) for p in script if enum_group(p) >= 0]
    if command.name in STATE_CHECKS and not form:
        before.append(STATE_CHECKS[command.name])
    checked = 'false'
    if before or form or AFTER_CALL.get(command.name, '') is not None:
        checked = write_checks(out, before, declare=command.name in AFTER_CALL)

    def arg(p):
        if form and p is form[1]:
            return 'buffer.bufSize()'
        if form and p is form[2]:
            return '&buffer.length'
        if form and p is form[0]:
            return 'buffer.text'
        var = 'a_' + p.name
        if p.name in string_lengths(command):
            return '(%s) (%s < 0 ? -1 : %s)' % (p.ctype, var, var)
        if p.kind == 'strings':
            return '(%s) %s.strings' % (p.ctype, var)
        if p.kind in ('pointer', 'string'):
            return '(%s) %s' % (p.ctype, var)
        if p.kind == 'handle':
            if p.base.startswith('GLDEBUGPROC') or p.base == 'GLVULKANPROCNV':
                return 'reinterpret_cast<%s>(%s)' % (p.ctype, var)
            return '(%s) %s' % (p.ctype, var)
        return '(%s) %s' % (p.ctype, var)

    call = 'fn(%s)' % ', '.join(arg(p) for p in params)
    if form:
        out.add('    RgTextBuffer buffer;')
        out.add('    do {')
        out.add('        %s;' % call)
        out.add('    } while (!buffer.done() && buffer.grow());')
        write_after_call(out, checked, cname, command=None if form else command.name)
        out.add('    Tcl_SetObjResult(interp, buffer.result());')
    elif command.ret == 'void':
        out.add('    %s;' % call)
        write_after_call(out, checked, cname, command=None if form else command.name)
    else:
        out.add('    %s r = %s;' % (command.ret, call))
        write_after_call(out, checked, cname, command=None if form else command.name)
        out.add('    ' + result_code(command))
    out.add('    return TCL_OK;')
    out.add('}')
    out.add('')
    return name


HEADER = '''/* Generated by tools/glregistry.py from the OpenGL registry; do not edit. */
'''


def write_types(path, types):
    out = Writer()
    out.add(HEADER)
    out.add('#ifndef RUVEX_GLREGISTRY_TYPES_H')
    out.add('#define RUVEX_GLREGISTRY_TYPES_H')
    out.add('#ifndef APIENTRY')
    out.add('#define APIENTRY')
    out.add('#endif')
    for text in types:
        out.add(text)
    out.add('#endif')
    out.save(path)


def departures(commands, glu_header):
    """The commands whose binding departs from the plain mapping rule.

    The rule: numbers for scalars, typed vectors (or "NULL" where GL
    defines it) for pointers, numbers back.  Departing: string and
    string-list arguments, the ruvexGet... string outputs, text and
    pointer results (glGetString, glMapBuffer, glFenceSync), handle
    arguments (GLsync, the debug callbacks, EGL and Vulkan handles), and
    from GLU its text results and callback setters.  Integer offsets are
    a rule for a kind of argument (like "NULL"), not a departure.
    """
    # The hand-written commands: checked mode's (gl/checking.cpp), the
    # pointer checks' switch, the text of a GLchar vector.
    names = {'ruvexglErrors', 'ruvexglEnumName', 'ruvexPointerChecks', 'GLchar_text'}
    for command in commands:
        if string_output(command):
            names.add('ruvex' + command.name[2:])
        if result_kind(command) in ('text', 'p') or any(
                p.kind in ('string', 'strings', 'handle') for p in command.params):
            names.add(command.name)
    with open(glu_header) as f:
        text = f.read()
    for ret, name, params in re.findall(r'GLAPI\s+([^;(]*?)\s*GLAPIENTRY\s+(\w+)\s*\(([^)]*)\)',
                                        text):
        if ret == 'const GLubyte *' or '_GLUfuncptr' in params:
            names.add(name)
    return sorted(names)


def main(argv):
    registry, header, glu_header, ignored_file, outdir, files = argv[1:7]
    files = int(files)
    legacy, ignored = read_legacy(header, ignored_file)
    commands, extensions, enumerants, types = read_registry(registry, legacy, ignored)
    extension_index = {name: i for i, name in enumerate(extensions)}
    groups, enum_names = read_enum_registry(registry)
    checked_groups = used_groups(commands, groups)
    GROUP_INDEX.update({g: i for i, g in enumerate(checked_groups)})
    write_enum_tables(os.path.join(outdir, 'glregistry_enums.cpp'), groups, checked_groups,
                      enum_names)

    write_types(os.path.join(outdir, 'glregistry_types.h'), types)
    with open(os.path.join(outdir, 'departures.txt'), 'w') as f:
        f.write(''.join(name + '\n' for name in departures(commands, glu_header)))
    # The declared types of every command's arguments, for the command fuzz
    # (tools/fuzz-gl-commands): a Tcl list of name {type ...} pairs.
    with open(os.path.join(outdir, 'signatures.txt'), 'w') as f:
        for command in commands:
            f.write('%s {%s}\n' % (command.name, ' '.join('{%s}' % p.shown for p in command.params)))

    keys = sorted({k for k in (signature(c) for c in commands) if k})
    shared_files = max(1, files // 2)
    for n in range(shared_files):
        out = command_source()
        for key in keys[n::shared_files]:
            write_signature(out, key)
        out.save(os.path.join(outdir, 'glregistry_shared_%d.cpp' % n))

    chunk = (len(commands) + files - 1) // files
    for n in range(files):
        out = command_source()
        used = sorted({signature(commands[i]) for i in range(n * chunk, min(len(commands), (n + 1) * chunk))} - {None})
        for key in used:
            out.add('Tcl_ObjCmdProc %s;' % signature_name(key))
        out.add('')
        entries = []
        param_tables = {}
        for index in range(n * chunk, min(len(commands), (n + 1) * chunk)):
            command = commands[index]
            key = signature(command)
            if key:
                data = write_descriptor(out, command, index, key, param_tables)
                entries.append((command.name, signature_name(key), '&' + data))
                continue
            name = write_command(out, command, index)
            entries.append((name, 'cmd_' + name, 'nullptr'))
            form = string_output(command)
            if form:
                name = write_command(out, command, index, form)
                entries.append((name, 'cmd_' + name, 'nullptr'))
        out.add('extern const RgCommandEntry rgCommands%d[] = {' % n)
        for name, proc, data in entries:
            out.add('    {"%s", %s, %s},' % (name, proc, data))
        out.add('    {nullptr, nullptr, nullptr}')
        out.add('};')
        out.add('extern const int rgCommands%dSize = %d;' % (n, len(entries)))
        out.save(os.path.join(outdir, 'glregistry_%d.cpp' % n))

    out = Writer()
    out.add(HEADER)
    out.add('#include <GL/gl.h>')
    out.add('#include "commands.h"')
    out.add('')
    for n in range(files):
        out.add('extern const RgCommandEntry rgCommands%d[];' % n)
        out.add('extern const int rgCommands%dSize;' % n)
    out.add('extern const RgCommandEntry *const rgCommandTables[] = {%s};' % ', '.join(
        'rgCommands%d' % n for n in range(files)))
    out.add('extern const int rgCommandTableSizes[] = {%s};' % ', '.join(
        'rgCommands%dSize' % n for n in range(files)))
    out.add('extern const int rgCommandTableCount = %d;' % files)
    out.add('')
    out.add('extern const char *const rgExtensionNames[] = {')
    for name in extensions:
        out.add('    "%s",' % name)
    out.add('};')
    out.add('extern const int rgExtensionCount = %d;' % len(extensions))
    out.add('')
    flat = []
    out.add('extern const RgFunctionInfo rgFunctions[] = {')
    for command in commands:
        out.add('    {"%s", %d, %d, %d, %s},' % (
            command.name, command.version, len(flat), len(command.extensions),
            '(void *) &' + command.name if command.direct else 'nullptr'))
        flat.extend(extension_index[e] for e in command.extensions)
    out.add('};')
    out.add('extern const int rgFunctionCount = %d;' % len(commands))
    out.add('extern const unsigned short rgFunctionExtensions[] = {')
    for i in range(0, len(flat), 16):
        out.add('    ' + ', '.join(str(v) for v in flat[i:i + 16]) + ',')
    out.add('    0};')
    out.add('')
    out.add('extern const RgEnumerant rgEnumerants[] = {')
    for name, value, ull in enumerants:
        if ull:
            out.add('    {"%s", (int64_t) %dull, 1},' % (name, value))
        else:
            out.add('    {"%s", %dll, 0},' % (name, value))
    out.add('};')
    out.add('extern const int rgEnumerantCount = %d;' % len(enumerants))
    out.save(os.path.join(outdir, 'glregistry_tables.cpp'))


if __name__ == '__main__':
    main(sys.argv)
