/*
 * image_file.h --
 *
 *	PNG and JPEG files read into memory and PNG files written from it,
 *	without Tcl or Tk.  Pixels are 8 bits per channel, channels
 *	interleaved, rows packed with no padding and stored TOP row first
 *	(the files' own order; an OpenGL pixel rectangle has its bottom row
 *	first: see flipRows).  Channel counts: 1 grey, 2 grey and alpha,
 *	3 RGB, 4 RGBA.
 *
 *	Limits: width and height at least 1, and width × height × channels
 *	at most RUVEX_IMAGE_MAX_BYTES, checked against the file's header
 *	before anything of that size is allocated.
 *
 *	Reading detects the format by content, never by file name:
 *	  PNG   palette and grey of 1, 2 or 4 bits are expanded to 8 bits,
 *	        a tRNS chunk becomes an alpha channel, 16-bit samples are
 *	        scaled to 8 bits (rounded), interlaced files are read whole.
 *	        Gamma and colour-profile chunks are not applied.
 *	  JPEG  grey gives 1 channel; YCbCr and RGB give 3; CMYK and YCCK
 *	        are converted to 3 channels of RGB (Adobe files store CMYK
 *	        inverted, as every Adobe application writes it).  Data that
 *	        end before the image does are an error, not a grey tail; so
 *	        is a progressive file of more than 500 scans (each scan costs
 *	        a pass over the image; encoders write about 10).
 *
 *	Each function returns 0, or -1 with a message of at most size - 1
 *	bytes in message (no newline, no file name: the caller names the
 *	file) and *code set to a static word for the error code:
 *	  UNREADABLE  the file cannot be opened or read
 *	  FORMAT      not a PNG or JPEG image; for the writer, a channel
 *	              count or size it cannot write
 *	  CORRUPT     damaged or truncated data
 *	  TOOLARGE    the byte count overflows or exceeds the limit
 *	  NOMEM       out of memory
 *	  WRITE       the file cannot be written (the old file is kept)
 *	message may be NULL when size is 0; code may be NULL.
 *
 *	Nothing here ends the process, keeps state between calls or
 *	depends on Tcl or Tk: the reader needs libpng and libjpeg, the
 *	writer (a source file of its own, image_file_write.cpp) only libpng
 *	and util/files/replace_file.cpp.  Safe to call from several threads
 *	on distinct images.
 */

#ifndef RUVEX_IMAGE_FILE_H
#define RUVEX_IMAGE_FILE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The largest pixel block read or written: 1 GiB. */
#define RUVEX_IMAGE_MAX_BYTES ((size_t) 1 << 30)

typedef struct RuvexImage {
    unsigned char *pixels;  /* malloc'd by the reader, free() it; rows top first, channels interleaved */
    int width, height, channels;  /* channels 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA; 8 bits each */
} RuvexImage;

/* Read a PNG or JPEG file.  On success image holds the new pixels; on
 * failure image is zeroed and nothing stays allocated. */
int ruvexImageReadFile(const char *filename, RuvexImage *image, char *message, size_t size,
                       const char **code);

/* Read a PNG or JPEG image from length bytes; as ruvexImageReadFile.
 * Never reads outside bytes[0 .. length-1]. */
int ruvexImageReadMemory(const unsigned char *bytes, size_t length, RuvexImage *image,
                         char *message, size_t size, const char **code);

/* Write width × height pixels of channels bytes as an 8-bit PNG
 * (grey, grey+alpha, RGB or RGBA).  pixels holds the rows top first, or
 * bottom first when flipRows is nonzero (as glReadPixels gives them).
 * The file is replaced only once it is complete: a failed write leaves
 * the old file as it was. */
int ruvexImageWritePNG(const char *filename, const unsigned char *pixels, int width, int height,
                       int channels, int flipRows, char *message, size_t size, const char **code);

#ifdef __cplusplus
}
#endif

#endif /* RUVEX_IMAGE_FILE_H */
