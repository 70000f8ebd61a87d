/*
 * obj_face.h --
 *
 *	The grammar of an OBJ face line: every reader path reads face
 *	references through readFace and nothing else.  Internal to the model
 *	library; C++.
 *
 *	A face takes the form of its first reference word: "v//n" when the
 *	word holds "//", else "v/t/n", "v/t" or "v" by how much of "%d/%d/%d"
 *	it scans.  Further references are scanned in that form as the C
 *	library scans "%d/%d/%d" (or "%d", "%d/%d", "%d//%d"): blanks and line
 *	ends are skipped before each number, slashes must follow at once, and
 *	a number that does not scan keeps the value scanned before it.  The
 *	face ends at the first reference whose vertex number does not scan.
 */

#ifndef RUVEX_OBJ_FACE_H
#define RUVEX_OBJ_FACE_H

#include "text_scan.h"

namespace kexobj {

enum FaceForm { FORM_V, FORM_VT, FORM_VTN, FORM_VN };

struct FaceRef {
    int v, t, n;
};

inline bool hasTexture(FaceForm form) { return form == FORM_VT || form == FORM_VTN; }
inline bool hasNormal(FaceForm form) { return form == FORM_VN || form == FORM_VTN; }

/*
 * One reference of form at p, reading only inside [p, end).  Returns the
 * numbers read (0 when the vertex number does not scan); fields not read
 * keep their values.  p moves past what was read.  *innerBlanks is set
 * when blanks were skipped before a number after the first.  (A template
 * on the form, so that a face's loop is compiled for its form.)
 */
template <FaceForm form>
inline int scanFaceRefOf(const char *&p, const char *end, FaceRef &ref, bool *innerBlanks)
{
    using kexscan::scanInt;
    using kexscan::skipBlanks;
    p = skipBlanks(p, end);
    size_t used = scanInt(p, end, &ref.v);
    if (used == 0) {
        return 0;
    }
    p += used;
    if (form == FORM_V || p >= end || *p != '/') {
        return 1;
    }
    p++;
    int *second = &ref.t;
    if (form == FORM_VN) {
        if (p >= end || *p != '/') {
            return 1;
        }
        p++;
        second = &ref.n;
    }
    const char *q = skipBlanks(p, end);
    *innerBlanks |= q != p;
    if ((used = scanInt(q, end, second)) == 0) {
        p = q;
        return 1;
    }
    p = q + used;
    if (form != FORM_VTN || p >= end || *p != '/') {
        return 2;
    }
    q = skipBlanks(++p, end);
    *innerBlanks |= q != p;
    if ((used = scanInt(q, end, &ref.n)) == 0) {
        p = q;
        return 2;
    }
    p = q + used;
    return 3;
}

/* How a face was read. */
struct FaceScan {
    FaceForm form;
    size_t count;         /* references read */
    const char *stop;     /* where the next scan would start */
    bool stoppedAtEnd;    /* the last scan met only blanks up to end */
    bool oneWordEach;     /* each reference was exactly one word */
};

/* readFace after the first reference: the rest, in its form. */
template <FaceForm form, class Sink>
inline void readFaceRest(const char *p, const char *end, FaceRef ref, FaceScan &scan, Sink &sink)
{
    for (;;) {
        const char *before = p;
        bool inner = false;
        if (scanFaceRefOf<form>(p, end, ref, &inner) == 0) {
            break;
        }
        /* the reference began after a blank and ended at one */
        scan.oneWordEach = scan.oneWordEach && !inner && kexscan::isBlank(static_cast<unsigned char>(*before))
            && (p == end || kexscan::isBlank(static_cast<unsigned char>(*p)));
        sink(ref);
        scan.count++;
    }
    scan.stop = p;
    scan.stoppedAtEnd = p == end;
}

/*
 * The references of the face whose keyword ends at p, read inside
 * [p, end); sink(ref) takes each in turn.  When the face ends at end
 * and oneWordEach is set, count equals the number of words in [p, end).
 */
template <class Sink>
inline void readFace(const char *p, const char *end, FaceScan &scan, Sink &&sink)
{
    using kexscan::skipBlanks;
    using kexscan::skipWord;
    FaceRef ref = {0, 0, 0};
    bool inner = false;
    scan.form = FORM_V;
    scan.count = 0;
    scan.oneWordEach = true;
    p = skipBlanks(p, end);
    scan.stop = p;
    scan.stoppedAtEnd = p == end;
    if (p == end) {
        return;
    }
    /* Most first words are one whole reference without blanks: scanned
     * as "%d/%d/%d" up to a blank, such a word holds no "//" and its form
     * is the count of its numbers. */
    const char *w = p;
    int items = scanFaceRefOf<FORM_VTN>(w, end, ref, &inner);
    if (items != 0 && !inner && (w == end || kexscan::isBlank(static_cast<unsigned char>(*w)))) {
        scan.form = items == 3 ? FORM_VTN : items == 2 ? FORM_VT : FORM_V;
        p = w;
    } else {
        ref = FaceRef{0, 0, 0};
        inner = false;
        const char *word = p;
        p = skipWord(p, end);
        for (const char *s = word; s + 1 < p; s++) {
            if (s[0] == '/' && s[1] == '/') {
                scan.form = FORM_VN;
                break;
            }
        }
        w = word;
        items = scan.form == FORM_VN ? scanFaceRefOf<FORM_VN>(w, p, ref, &inner)
                                     : scanFaceRefOf<FORM_VTN>(w, p, ref, &inner);
        if (scan.form != FORM_VN) {
            scan.form = items == 3 ? FORM_VTN : items == 2 ? FORM_VT : FORM_V;
        }
    }
    if (items == 0) {
        scan.stop = p;
        scan.stoppedAtEnd = false;
        return;
    }
    sink(ref);
    scan.count = 1;
    switch (scan.form) {
    case FORM_V: readFaceRest<FORM_V>(p, end, ref, scan, sink); break;
    case FORM_VT: readFaceRest<FORM_VT>(p, end, ref, scan, sink); break;
    case FORM_VTN: readFaceRest<FORM_VTN>(p, end, ref, scan, sink); break;
    case FORM_VN: readFaceRest<FORM_VN>(p, end, ref, scan, sink); break;
    }
}

/*
 * The words in [p, end) when none holds a letter or a control character
 * (only digits, signs, slashes and other punctuation); false otherwise.
 */
bool countNumberWords(const char *p, const char *end, size_t *count);

}  // namespace kexobj

#endif /* RUVEX_OBJ_FACE_H */
