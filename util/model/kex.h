/*
 * kex.h --
 *
 *	The model library: polygon models as shared vertex, normal and
 *	texture-coordinate arrays with indexed triangles sorted into named
 *	groups that carry materials.  Other extensions may include this
 *	header and call the library natively; every function is also a Tcl
 *	command of the same name in the ruvexutil package.
 *
 *	Conventions every function keeps:
 *	  - vertex, normal, texture-coordinate and facet-normal arrays hold
 *	    count + 1 entries; entry 0 is a zero placeholder and indices into
 *	    them are 1-based (0 names no entry).  Triangle indices and
 *	    material indices are 0-based.
 *	  - records and arrays are allocated with calloc and freed with free.
 *	  - a null model is accepted everywhere and changes nothing.
 *	  - no function ends the process; failures are written to the
 *	    standard streams, prefixed with the function's name and "()".
 */

#ifndef RUVEX_KEX_H
#define RUVEX_KEX_H

#include <stddef.h>
#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What this header declares is exported; the build hides the rest. */
#pragma GCC visibility push(default)

/* Mode bits shared by drawing and OBJ writing. */
enum {
    KEX_NONE = 0,      /* vertices only */
    KEX_FLAT = 1,      /* facet normals */
    KEX_SMOOTH = 2,    /* vertex normals */
    KEX_TEXTURE = 4,   /* texture coordinates */
    KEX_COLOR = 8,     /* the material's diffuse colour per group */
    KEX_MATERIAL = 16, /* materials */
    KEX_LINE = 32      /* triangles as closed line loops (drawing only) */
};

typedef struct _KEXmaterial {
    char *name;           /* owned */
    GLfloat diffuse[4];   /* red, green, blue, alpha */
    GLfloat ambient[4];
    GLfloat specular[4];
    GLfloat emmissive[4]; /* read and used nowhere */
    GLfloat shininess;    /* OpenGL's scale, 0 to 128 */
} KEXmaterial;

typedef struct _KEXtriangle {
    GLuint vindices[3]; /* 1-based corner vertices */
    GLuint nindices[3]; /* 1-based corner normals, 0 for none */
    GLuint tindices[3]; /* 1-based corner texture coordinates, 0 for none */
    GLuint findex;      /* 1-based facet normal, 0 for none */
} KEXtriangle;

typedef struct _KEXgroup {
    char *name;               /* owned */
    GLuint numtriangles;
    GLuint *triangles;        /* 0-based indices into the model's triangles */
    GLuint material;          /* 0-based index into the model's materials */
    struct _KEXgroup *next;
} KEXgroup;

/*
 * What a model knows beyond the four records above, kept in a side record
 * so that the records keep their layout (native callers index materials by
 * sizeof(KEXmaterial)).  The model owns it; it is freed with the model.
 */

/* Texture map kinds, in the order kexMaterials lists them. */
enum {
    KEX_MAP_KD = 0, /* map_Kd: diffuse colour */
    KEX_MAP_KA,     /* map_Ka: ambient colour */
    KEX_MAP_KS,     /* map_Ks: specular colour */
    KEX_MAP_NS,     /* map_Ns: specular exponent */
    KEX_MAP_D,      /* map_d: opacity */
    KEX_MAP_BUMP,   /* bump or map_Bump: bump or normal map */
    KEX_MAP_KE,     /* map_Ke: emissive colour */
    KEX_MAP_DISP,   /* disp: displacement */
    KEX_MAP_COUNT
};

typedef struct _KEXtexmap {
    char *file;    /* owned; the file as the library writes it; NULL: no map */
    char *path;    /* owned; resolved against the library's folder, backslashes as '/' */
    char *options; /* owned; the options before the file, words in order
                    * separated by single blanks ("" for none) */
} KEXtexmap;

typedef struct _KEXmaterialinfo {
    GLint illum;                    /* the illum line's model, -1 without one */
    KEXtexmap maps[KEX_MAP_COUNT];
} KEXmaterialinfo;

/* A texture carried inside the model file (glTF binary, FBX). */
typedef struct _KEXembedded {
    char *name;          /* owned; how materials' map files name it ("*0") */
    unsigned char *data; /* owned; an image file's bytes (PNG, JPEG) when
                          * height is 0, else width × height RGBA pixels */
    size_t size;         /* bytes in data */
    GLuint width;
    GLuint height;
} KEXembedded;

typedef struct _KEXmodelinfo {
    GLuint nummaterials;         /* entries in materials: the model's count */
    KEXmaterialinfo *materials;  /* parallel to the model's materials, or NULL */
    GLuint numembedded;
    KEXembedded *embedded;       /* or NULL */
    GLuint numtextures;          /* entries in textures: the model's materials */
    GLuint *textures;            /* GL texture per material from kexLoadTextures
                                  * (0: none), or NULL before it */
} KEXmodelinfo;

typedef struct _KEXmodel {
    char *pathname;   /* owned */
    char *mtllibname; /* owned; null when the file names no library */
    GLuint numvertices;
    GLfloat *vertices;   /* 3 × (numvertices + 1) */
    GLuint numnormals;
    GLfloat *normals;    /* 3 × (numnormals + 1), or null */
    GLuint numtexcoords;
    GLfloat *texcoords;  /* 2 × (numtexcoords + 1), or null */
    GLuint numfacetnorms;
    GLfloat *facetnorms; /* 3 × (numfacetnorms + 1), or null */
    GLuint numtriangles;
    KEXtriangle *triangles;
    GLuint nummaterials;
    KEXmaterial *materials; /* material 0 is "default"; null without a library */
    GLuint numgroups;
    KEXgroup *groups;    /* newest first; "default" last */
    GLfloat position[3]; /* kept for scripts; the library never reads it */
    KEXmodelinfo *info;  /* owned; NULL until something needs it */
} KEXmodel;

/* --- records and editing --------------------------------------------- */

/* A zero-filled model owning a copy of pathname (NULL gives none), or
 * NULL when memory runs out.  No group is created. */
KEXmodel *kexNewModel(const char *pathname);

/* Free the model and everything it owns.  kexDelete is the same. */
void kexDeleteModel(KEXmodel *model);
void kexDelete(KEXmodel *model);

/* Free the model's side record (maps, embedded textures, the texture
 * names' array; no GL call is made) and set info to NULL. */
void kexFreeModelInfo(KEXmodel *model);

/* The first group named name exactly, or NULL. */
KEXgroup *kexFindGroup(KEXmodel *model, char *name);

/* The first group whose name is name once the leading blanks of both
 * are skipped (the reader keeps the blank after "g": " top" is found by
 * "top"), or NULL. */
KEXgroup *kexFindGroupName(KEXmodel *model, char *name);

/* The group named name, created empty at the head of the list if new. */
KEXgroup *kexAddGroup(KEXmodel *model, char *name);

/* Extent (maximum − minimum) of the vertices per axis into
 * dimensions[0..2]; left unchanged for a model without vertices. */
void kexDimensions(KEXmodel *model, GLfloat *dimensions);

/* Centre the vertices on the origin and scale them so the largest extent
 * becomes 2; returns the scale (1 without vertices or without extent). */
GLfloat kexUnitize(KEXmodel *model);

/* Multiply every vertex coordinate by scale. */
void kexScale(KEXmodel *model, GLfloat scale);

/* Reverse every triangle's corner order and negate all normals. */
void kexReverseWinding(KEXmodel *model);

/* Whether the array of that kind is set (the count is not consulted). */
int kexHaveFacetNormals(KEXmodel *model);
int kexHaveVertexNormals(KEXmodel *model);
int kexHaveTexCoords(KEXmodel *model);
int kexHaveMaterials(KEXmodel *model);

/* Scale the three floats at v to unit length (no guard for zero). */
void kexNormalize(GLfloat *v);

/* A new heap string: path cut after its last '/', or "" without one. */
char *kexDirName(const char *path);

/* --- OBJ and MTL ------------------------------------------------------ */

/* Read a Wavefront OBJ file and the MTL library it names (found next to
 * it).  Returns a new model, or NULL after writing why to stdout/stderr
 * (unreadable file, unknown v keyword, an index outside its array, a face
 * of fewer than three corners). */
KEXmodel *kexReadOBJ(char *filename);

/* Status of the writers. */
enum {
    KEX_WRITE_OK = 0,
    KEX_WRITE_OBJ_FAILED = 1, /* the OBJ (or SAB, POF) file could not be opened */
    KEX_WRITE_MTL_FAILED = 2, /* the material library could not be opened */
    KEX_WRITE_TOO_LARGE = 3,  /* more vertices or triangles than POF holds */
    KEX_WRITE_BAD_INDEX = 4,  /* a triangle names a vertex the model lacks */
    KEX_WRITE_IO_FAILED = 5,  /* writing or closing the file failed (errno says why) */
    KEX_WRITE_MTL_IO_FAILED = 6 /* writing or closing the material library failed */
};

/* Write the model as OBJ (and, with KEX_MATERIAL, its library next to
 * it, named after the OBJ file: copy.obj gets copy.mtl).  Groups are
 * written so that kexReadOBJ rebuilds the same list.  Each file is
 * written beside its target and replaces it only when both are
 * complete.  Returns KEX_WRITE_OK, or a failure status after writing
 * the message to stderr (errno kept for an I/O failure); the files
 * that were there are then unchanged. */
int kexWriteOBJ(KEXmodel *model, char *filename, GLuint mode);

/* --- drawing ---------------------------------------------------------- */

/* Draw the model in immediate mode, or record that drawing in a new
 * display list.  With KEX_TEXTURE and textures from kexLoadTextures,
 * each group is drawn with its material's texture bound (2D texturing
 * off for groups without one, and off again at the end). */
void kexDraw(KEXmodel *model, GLuint mode);
GLuint kexList(KEXmodel *model, GLuint mode);

/* --- textures and buffer objects -------------------------------------- */

/* Status of the functions that need a current OpenGL context. */
enum {
    KEX_GL_OK = 0,
    KEX_GL_NO_CONTEXT = 1, /* no OpenGL context is current on this thread */
    KEX_GL_TOO_OLD = 2,    /* the context's version lacks what is needed */
    KEX_GL_NO_MEMORY = 3,  /* the arrays to hand over could not be allocated */
    KEX_GL_TOO_LARGE = 4   /* more corners than 32-bit indices can number */
};

/*
 * One 2D texture per distinct Kd map file (PNG or JPEG, or an embedded
 * texture), made in the current context with rows turned bottom first so
 * that OBJ texture coordinates (v up) address them, mipmapped when
 * mipmap is set and the context can.  The names go to
 * model->info->textures, one per material (0 for none); textures loaded
 * before are deleted first.  A map that cannot be read gives 0 and a
 * "kexLoadTextures() warning: ..." line on standard output.  Returns a
 * KEX_GL_ status.
 */
int kexLoadTextures(KEXmodel *model, GLboolean mipmap);

/* Delete the textures of kexLoadTextures in the current context and
 * forget them; drawing is untextured again.  Returns a KEX_GL_ status. */
int kexFreeTextures(KEXmodel *model);

/* One group's range of the element buffer. */
typedef struct _KEXdraw {
    GLuint material;  /* the group's material index */
    GLuint texture;   /* its texture from kexLoadTextures, or 0 */
    size_t offset;    /* bytes into the element buffer */
    GLuint count;     /* indices (GL_UNSIGNED_INT), 3 per triangle */
} KEXdraw;

typedef struct _KEXbuffers {
    GLuint vao, vbo, ebo;  /* vertex array, interleaved vertices, elements */
    GLuint stride;         /* bytes per vertex */
    GLint position;        /* byte offsets in a vertex (location 0, 1, 2), */
    GLint normal;          /* -1 for an attribute the buffer does not hold */
    GLint texcoord;
    GLuint numvertices;
    size_t numindices;
    GLuint numdraws;
    KEXdraw *draws;        /* one per group in list order; calloc'd */
} KEXbuffers;

/*
 * Buffer objects for drawing the model with glDrawElements in a context
 * of OpenGL 3.0 or later (core or compatibility): a vertex array object
 * with position (3 floats, location 0), the normal (3 floats, location 1:
 * vertex normals with KEX_SMOOTH, facet normals with KEX_FLAT) and the
 * texture coordinate (2 floats, location 2: KEX_TEXTURE) interleaved, and
 * an element buffer of the groups' triangles in list order.  Corners
 * that share every index share a vertex.  Mode bits the model cannot
 * serve are dropped with kexDraw's warnings; other bits are ignored.
 * The bindings current before are restored.  Linear in the corners.
 * Returns a KEX_GL_ status; on failure *buffers is zeroed and nothing is
 * left behind.
 */
int kexBuffers(KEXmodel *model, GLuint mode, KEXbuffers *buffers);

/* Delete the three objects in the current context, free draws and zero
 * the record.  Returns a KEX_GL_ status. */
int kexFreeBuffers(KEXbuffers *buffers);

/* --- normals, texture coordinates and welding --------------------------- */

/* One unit normal per triangle (zero for a degenerate one). */
void kexFacetNormals(KEXmodel *model);

/* Smoothed vertex normals: facets within angle degrees of each vertex's
 * reference facet share one averaged normal.  Computes facet normals
 * first when the model has none.  Linear in the number of corners, on
 * all cores; the result does not depend on the thread count. */
void kexVertexNormals(KEXmodel *model, GLfloat angle);

/* Texture coordinates by projecting the vertices onto the x-z plane. */
void kexLinearTexture(KEXmodel *model);

/* Texture coordinates from the vertex normals by a spherical mapping;
 * refused with a message when the model has no normals. */
void kexSpheremapTexture(KEXmodel *model);

/* Merge vertices closer than epsilon on every axis into the
 * lowest-numbered earlier one.  About linear time for ordinary meshes, on
 * all cores; the result does not depend on the thread count. */
void kexWeld(KEXmodel *model, GLfloat epsilon);

/* --- SAB and POF ------------------------------------------------------- */

/* Read a SAB file, polygons as fans around their first corner, into one
 * group "default".  Every record's numbering and every vertex index is
 * checked before anything is allocated; NULL after the message. */
KEXmodel *kexReadSAB(char *filename);

/* Write the vertices and the triangles of the group lists (newest group
 * first) as SAB; the header counts the records written.  Returns
 * KEX_WRITE_OK or a failure status after the message on stderr. */
int kexWriteSAB(KEXmodel *model, char *filename);

/* Read a POF file of either byte order into one group "default".  A file
 * shorter than its counts or with an index beyond its vertices gives
 * NULL after the message. */
KEXmodel *kexReadPOF(char *filename);

/* Write the model as POF in the host's byte order.  A model of more than
 * 65535 vertices or triangles, or one whose triangles name a vertex it
 * lacks, is refused before the file is opened.  Returns KEX_WRITE_OK or
 * a failure status after the message on stderr. */
int kexWritePOF(KEXmodel *model, char *filename);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_KEX_H */
