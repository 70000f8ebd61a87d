/*
 * eps_format.cpp --
 *
 *	The snapshot file: an EPS header, a one-bit preview of the image, a
 *	prolog that paints the pixels with colorimage (defining colorimage
 *	for interpreters without it), the pixels as hex and "grestore". Every
 *	byte is fixed: other programs read these files.
 */

#include <cstddef>
#include <cstdio>

#include "eps.h"
#include "replace_file.h"

namespace {

const char HEX_DIGITS[] = "0123456789abcdef";

/* Bytes per line of hex, in the preview and in the image data. */
const int BYTES_PER_LINE = 40;

const char PROLOG[] =
    "gsave\n"
    "/bwproc {\n"
    "    rgbproc\n"
    "    dup length 3 idiv string 0 3 0\n"
    "    5 -1 roll {\n"
    "    add 2 1 roll 1 sub dup 0 eq\n"
    "    { pop 3 idiv 3 -1 roll dup 4 -1 roll dup\n"
    "        3 1 roll 5 -1 roll put 1 add 3 0 }\n"
    "    { 2 1 roll } ifelse\n"
    "    } forall\n"
    "    pop pop pop\n"
    "} def\n"
    "systemdict /colorimage known not {\n"
    "    /colorimage {\n"
    "        pop\n"
    "        pop\n"
    "        /rgbproc exch def\n"
    "        { bwproc } image\n"
    "    } def\n"
    "} if\n";

/* A pixel is bright above 127: colour by its weighted sum, formed in
 * double precision in this order, grey by its value. */
inline int
Bright(const unsigned char *pixel, int components)
{
    if (components == 3) {
	return 0.3 * pixel[0] + 0.59 * pixel[1] + 0.11 * pixel[2] > 127.0;
    }
    return pixel[0] > 127;
}

inline char *
PutHex(char *p, unsigned value)
{
    p[0] = HEX_DIGITS[(value >> 4) & 0xf];
    p[1] = HEX_DIGITS[value & 0xf];
    return p + 2;
}

/*
 * The preview: 8 pixels a byte, straight across row ends, first pixel in
 * the top bit; bits past the last pixel are 0. Each line starts with "%";
 * after a full line the "%" of the next one is written at once, so the end
 * mark then needs only the rest of "%%EndPreview".
 */
void
WritePreview(FILE *out, const unsigned char *pixels, size_t count,
	int components)
{
    char line[2 + 2 * BYTES_PER_LINE];
    char *p = line;
    int onLine = 0;

    for (size_t first = 0; first < count; first += 8) {
	unsigned byte = 0;
	for (size_t i = first; i < first + 8; i++) {
	    byte <<= 1;
	    if (i < count && Bright(pixels + i * components, components)) {
		byte |= 1;
	    }
	}
	p = PutHex(p, byte);
	if (++onLine == BYTES_PER_LINE) {
	    *p++ = '\n';
	    *p++ = '%';
	    fwrite(line, 1, p - line, out);
	    p = line;
	    onLine = 0;
	}
    }
    if (onLine != 0) {
	*p++ = '\n';
	fwrite(line, 1, p - line, out);
	fputs("%%EndPreview\n", out);
    } else {
	fputs("%EndPreview\n", out);
    }
}

/* Every byte as two hex digits, 40 bytes a line, the last line ended too. */
void
WriteImageData(FILE *out, const unsigned char *bytes, size_t count)
{
    char line[2 * BYTES_PER_LINE + 1];
    char *p = line;
    int onLine = 0;

    for (size_t i = 0; i < count; i++) {
	p = PutHex(p, bytes[i]);
	if (++onLine == BYTES_PER_LINE) {
	    *p++ = '\n';
	    fwrite(line, 1, p - line, out);
	    p = line;
	    onLine = 0;
	}
    }
    if (onLine != 0) {
	*p++ = '\n';
	fwrite(line, 1, p - line, out);
    }
}

} // namespace

extern "C" void
PelmEpsWrite(FILE *out, const unsigned char *pixels, int width, int height,
	int components)
{
    size_t count = (width > 0 && height > 0)
	    ? (size_t) width * (size_t) height : 0;
    /* Complete preview lines: 64-bit, so a large image cannot wrap it. */
    unsigned long long lines = ((unsigned long long) count + 7) / 320;

    fprintf(out, "%%!PS-Adobe-2.0 EPSF-1.2\n");
    fprintf(out, "%%%%Creator: OpenGL pixmap render output\n");
    fprintf(out, "%%%%BoundingBox: 0 0 %d %d\n", width, height);
    fprintf(out, "%%%%EndComments\n");
    fprintf(out, "%%%%BeginPreview: %d %d %d %llu\n%%", width, height, 1, lines);
    WritePreview(out, pixels, count, components);

    fputs(PROLOG, out);
    fprintf(out, "/picstr %lld string def\n",
	    (long long) (width > 0 ? width : 0) * components);
    fprintf(out, "%d %d scale\n", width, height);
    fprintf(out, "%d %d %d\n", width, height, 8);
    fprintf(out, "[%d 0 0 %d 0 0]\n", width, height);
    fprintf(out, "{currentfile picstr readhexstring pop}\n");
    fprintf(out, "false %d\n", components);
    fprintf(out, "colorimage\n");

    WriteImageData(out, pixels, count * components);
    fputs("grestore\n", out);
}

extern "C" int
PelmEpsWriteFile(const char *fileName, const unsigned char *pixels,
	int width, int height, int components)
{
    /* Written beside the target, which is replaced only when complete. */
    RuvexReplaceFile file;
    FILE *out = ruvexReplaceOpen(&file, fileName);

    if (out == NULL) {
	return PELM_EPS_CANT_OPEN;
    }
    PelmEpsWrite(out, pixels, width, height, components);
    return ruvexReplaceCommit(&file) != 0 ? PELM_EPS_FAILED : PELM_EPS_OK;
}
