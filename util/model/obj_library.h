/*
 * obj_library.h --
 *
 *	The name of the material library kexWriteOBJ writes, shared by the
 *	writer and the command that reports its failures.  Internal.
 */

#ifndef RUVEX_OBJ_LIBRARY_H
#define RUVEX_OBJ_LIBRARY_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The library written with the OBJ file filename: in its folder, named
 * as its last component with the extension replaced by ".mtl" and blanks
 * by '_' (the reader takes a library name up to a blank); "x.mtl" gives
 * "x.mtl.mtl".  A new heap string, or NULL when memory runs out.
 */
char *kexOBJLibraryPath(const char *filename);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_OBJ_LIBRARY_H */
