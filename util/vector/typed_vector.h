/*
 * typed_vector.h --
 *
 *	Typed vectors: zero-filled native arrays of one element type that
 *	scripts create, fill and hand to OpenGL and to the rest of the
 *	library by their pointer strings.  Nine functions per element type;
 *	each takes and returns the element's storage type, so a GLfloat
 *	vector is a plain float array.
 *
 *	A vector records no length: every index, start index and count is
 *	the caller's to keep inside the block.  Every function accepts a
 *	null vector; delete, ind and convert pass it on, the element
 *	functions are refused by the script binding before they run.
 */

#ifndef RUVEX_TYPED_VECTOR_H
#define RUVEX_TYPED_VECTOR_H

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/*
 * The nine functions of element type T with storage type S:
 *   new_T        nelements zero-filled elements (calloc), or NULL when the
 *                count is negative or count × size overflows; once a
 *                package is loaded the vector is recorded as a live block
 *                of the script's (block_registry.h).
 *   delete_T     forgets the block and frees it; NULL frees nothing.
 *   T_getitem    element index.
 *   T_setitem    element index := value.
 *   T_setvector  elements startIndex .. startIndex+len-1 := value.
 *   T_addvector  value added to those elements (see typed_vector.cpp for
 *   T_mulvector  the operand's conversion and the wrap-around rules).
 *   T_ind        ary advanced by incr elements; the memory is not touched.
 *   T_convert    the same address viewed as S.
 */
#define RUVEX_TYPED_VECTOR_DECLARE(T, S)                                   \
    S *new_##T(int nelements);                                             \
    void delete_##T(S *ary);                                               \
    S T##_getitem(S *ary, int index);                                      \
    void T##_setitem(S *ary, int index, S value);                          \
    void T##_setvector(S *ary, S value, int startIndex, int len);          \
    void T##_addvector(S *ary, double value, int startIndex, int len);     \
    void T##_mulvector(S *ary, double value, int startIndex, int len);     \
    S *T##_ind(S *ary, int incr);                                          \
    S *T##_convert(void *ary);

RUVEX_TYPED_VECTOR_DECLARE(short, short)
RUVEX_TYPED_VECTOR_DECLARE(int, int)
RUVEX_TYPED_VECTOR_DECLARE(ushort, unsigned short)
RUVEX_TYPED_VECTOR_DECLARE(uint, unsigned int)
RUVEX_TYPED_VECTOR_DECLARE(float, float)
RUVEX_TYPED_VECTOR_DECLARE(double, double)
RUVEX_TYPED_VECTOR_DECLARE(GLenum, unsigned int)
RUVEX_TYPED_VECTOR_DECLARE(GLboolean, unsigned char)
RUVEX_TYPED_VECTOR_DECLARE(GLbitfield, unsigned int)
RUVEX_TYPED_VECTOR_DECLARE(GLbyte, signed char)
RUVEX_TYPED_VECTOR_DECLARE(GLshort, short)
RUVEX_TYPED_VECTOR_DECLARE(GLint, int)
RUVEX_TYPED_VECTOR_DECLARE(GLsizei, int)
RUVEX_TYPED_VECTOR_DECLARE(GLubyte, unsigned char)
RUVEX_TYPED_VECTOR_DECLARE(GLushort, unsigned short)
RUVEX_TYPED_VECTOR_DECLARE(GLuint, unsigned int)
RUVEX_TYPED_VECTOR_DECLARE(GLfloat, float)
RUVEX_TYPED_VECTOR_DECLARE(GLclampf, float)
RUVEX_TYPED_VECTOR_DECLARE(GLdouble, double)
RUVEX_TYPED_VECTOR_DECLARE(GLclampd, double)

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_TYPED_VECTOR_H */
