/*
 * model_check.h --
 *
 *	What every model a reader returns must hold, checked field by field
 *	for the fuzzers and the corpus test: each index names an entry of
 *	its array, each triangle is listed by exactly one group, and the
 *	group list is as long as its count.  Also the write-and-read-back
 *	round trips through SAB and POF.  Header only; C++.
 */

#ifndef RUVEX_MODEL_CHECK_H
#define RUVEX_MODEL_CHECK_H

#include "kex.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace modelcheck {

/* The first broken promise of model, or "" when it keeps all of them. */
inline std::string brokenPromise(const KEXmodel *m)
{
    char why[200];
    if (m->vertices == nullptr) {
        return "no vertex array";
    }
    if (m->numnormals != 0 && m->normals == nullptr) {
        return "normals counted but missing";
    }
    if (m->numtexcoords != 0 && m->texcoords == nullptr) {
        return "texture coordinates counted but missing";
    }
    if (m->numtriangles != 0 && m->triangles == nullptr) {
        return "triangles counted but missing";
    }
    for (GLuint t = 0; t < m->numtriangles; t++) {
        const KEXtriangle &tri = m->triangles[t];
        for (int c = 0; c < 3; c++) {
            if (tri.vindices[c] < 1 || tri.vindices[c] > m->numvertices) {
                snprintf(why, sizeof why, "triangle %u corner %d: vertex %u of %u", t, c,
                         tri.vindices[c], m->numvertices);
                return why;
            }
            if (tri.nindices[c] > m->numnormals) {
                snprintf(why, sizeof why, "triangle %u corner %d: normal %u of %u", t, c,
                         tri.nindices[c], m->numnormals);
                return why;
            }
            if (tri.tindices[c] > m->numtexcoords) {
                snprintf(why, sizeof why, "triangle %u corner %d: texcoord %u of %u", t, c,
                         tri.tindices[c], m->numtexcoords);
                return why;
            }
        }
        if (tri.findex > m->numfacetnorms) {
            return "facet normal index beyond the facet normals";
        }
    }
    std::vector<unsigned char> listed(m->numtriangles, 0);
    GLuint groups = 0;
    for (const KEXgroup *g = m->groups; g != nullptr; g = g->next) {
        if (++groups > m->numgroups) {
            return "more groups listed than counted";
        }
        if (g->name == nullptr) {
            return "group without a name";
        }
        if (g->numtriangles != 0 && g->triangles == nullptr) {
            return "group triangles counted but missing";
        }
        if (m->materials != nullptr ? g->material >= m->nummaterials : g->material != 0) {
            return "group material beyond the materials";
        }
        for (GLuint i = 0; i < g->numtriangles; i++) {
            GLuint t = g->triangles[i];
            if (t >= m->numtriangles) {
                return "group lists a triangle beyond the triangles";
            }
            if (listed[t]++ != 0) {
                return "triangle listed twice";
            }
        }
    }
    if (groups != m->numgroups) {
        return "fewer groups listed than counted";
    }
    for (GLuint t = 0; t < m->numtriangles; t++) {
        if (listed[t] == 0) {
            snprintf(why, sizeof why, "triangle %u in no group", t);
            return why;
        }
    }
    return "";
}

/* The triangles' corners in group-walk order, as the writers emit them. */
inline std::vector<GLuint> cornersInGroupOrder(const KEXmodel *m)
{
    std::vector<GLuint> corners;
    for (const KEXgroup *g = m->groups; g != nullptr; g = g->next) {
        for (GLuint i = 0; i < g->numtriangles; i++) {
            const GLuint *v = m->triangles[g->triangles[i]].vindices;
            corners.insert(corners.end(), v, v + 3);
        }
    }
    return corners;
}

inline std::vector<GLuint> cornersInArrayOrder(const KEXmodel *m)
{
    std::vector<GLuint> corners;
    for (GLuint t = 0; t < m->numtriangles; t++) {
        const GLuint *v = m->triangles[t].vindices;
        corners.insert(corners.end(), v, v + 3);
    }
    return corners;
}

/*
 * Writes m through SAB and POF under dir and reads each back; the result
 * must hold the same triangles in group-walk order (and, through POF,
 * the same vertex bits).  "" when it does.
 */
inline std::string roundTripFault(KEXmodel *m, const std::string &dir)
{
    std::string sab = dir + "/round.sab";
    std::string pof = dir + "/round.pof";
    std::vector<GLuint> corners = cornersInGroupOrder(m);

    if (kexWriteSAB(m, const_cast<char *>(sab.c_str())) != KEX_WRITE_OK) {
        return "SAB write failed";
    }
    KEXmodel *back = kexReadSAB(const_cast<char *>(sab.c_str()));
    if (back == nullptr) {
        return "SAB written could not be read back";
    }
    std::string fault = brokenPromise(back);
    if (fault.empty() && (back->numvertices != m->numvertices || cornersInArrayOrder(back) != corners)) {
        fault = "SAB read back differs";
    }
    kexDeleteModel(back);
    if (!fault.empty()) {
        return fault;
    }

    bool fits = m->numvertices <= 65535 && corners.size() / 3 <= 65535;
    int status = kexWritePOF(m, const_cast<char *>(pof.c_str()));
    if (!fits) {
        return status != KEX_WRITE_OK ? "" : "POF write of an oversized model succeeded";
    }
    if (status != KEX_WRITE_OK) {
        return "POF write failed";
    }
    back = kexReadPOF(const_cast<char *>(pof.c_str()));
    if (back == nullptr) {
        return "POF written could not be read back";
    }
    fault = brokenPromise(back);
    if (fault.empty()
        && (back->numvertices != m->numvertices || cornersInArrayOrder(back) != corners
            || memcmp(back->vertices + 3, m->vertices + 3, 3 * sizeof(GLfloat) * m->numvertices) != 0)) {
        fault = "POF read back differs";
    }
    kexDeleteModel(back);
    return fault;
}

}  // namespace modelcheck

#endif /* RUVEX_MODEL_CHECK_H */
