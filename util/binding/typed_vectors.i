/*
 * typed_vectors.i --
 *
 *	The typed-vector commands: nine per element type, twenty element
 *	types, registered in this order.  Shared unchanged by every module
 *	that offers typed vectors.
 */

%{
#include "typed_vector.h"
%}

%define %ruvex_typed_vector(T, S)
S *new_##T(int nelements);
void delete_##T(S *ary);
%ruvex_nonnull(S *ary)
S T##_getitem(S *ary, int index);
void T##_setitem(S *ary, int index, S value);
void T##_setvector(S *ary, S value, int startIndex, int len);
void T##_addvector(S *ary, double value, int startIndex, int len);
void T##_mulvector(S *ary, double value, int startIndex, int len);
%clear S *ary;
S *T##_ind(S *ary, int incr);
S *T##_convert(void *ary);
%enddef

%ruvex_typed_vector(short, short)
%ruvex_typed_vector(int, int)
%ruvex_typed_vector(ushort, unsigned short)
%ruvex_typed_vector(uint, unsigned int)
%ruvex_typed_vector(float, float)
%ruvex_typed_vector(double, double)
%ruvex_typed_vector(GLenum, unsigned int)
%ruvex_typed_vector(GLboolean, unsigned char)
%ruvex_typed_vector(GLbitfield, unsigned int)
%ruvex_typed_vector(GLbyte, signed char)
%ruvex_typed_vector(GLshort, short)
%ruvex_typed_vector(GLint, int)
%ruvex_typed_vector(GLsizei, int)
%ruvex_typed_vector(GLubyte, unsigned char)
%ruvex_typed_vector(GLushort, unsigned short)
%ruvex_typed_vector(GLuint, unsigned int)
%ruvex_typed_vector(GLfloat, float)
%ruvex_typed_vector(GLclampf, float)
%ruvex_typed_vector(GLdouble, double)
%ruvex_typed_vector(GLclampd, double)

%include "vector_lists.i"
