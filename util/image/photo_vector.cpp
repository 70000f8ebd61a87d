/*
 * photo_vector.cpp --
 *
 *	Photo image <-> image vector copies, through Tk's photo interface.
 *	Tk stores photos as RGBA rows top first; image vectors keep rows
 *	bottom first, so rows are walked in opposite directions.
 */

#include "photo_vector.h"

#include "image_bytes.h"
#include "image_checks.h"

#include <tk.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Moves pixels between a Tk photo and a caller's byte array, one row at a time, in both
// directions. Reading gets a block describing the photo's storage, settles how many channels to
// keep, and copies rows directly or through a brightness table built once per call. Writing checks
// its arguments, resizes the photo, then expands each vector row into one reusable scanline and
// puts it as a block one pixel high. That scanline comes from malloc and is owned by a unique_ptr,
// so every return frees it.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

/* One row of vector pixels (n bytes each) into a Tk block row of P bytes. */
void expandRow(const std::uint8_t *src, std::uint8_t *dst, int width, int numChans)
{
    switch (numChans) {
    case 1:
        for (int x = 0; x < width; x++, src += 1, dst += 3) {
            // Grey goes into all three colours, so a row of width 5 reads 5 bytes and fills 15.
            dst[0] = dst[1] = dst[2] = src[0];
        }
        break;
    case 2:
        for (int x = 0; x < width; x++, src += 2, dst += 4) {
            dst[0] = dst[1] = dst[2] = src[0];
            dst[3] = src[1];
        }
        break;
    default:    /* 3 and 4: the row is already in Tk's layout */
        // A plain copy works because vectorToPhoto makes P equal to numChans for 3 and 4 channels.
        std::memcpy(dst, src, static_cast<std::size_t>(width) * numChans);
        break;
    }
}

}  // namespace

int ruvexPhotoChans(Tcl_Interp *interp, char *imgName)
{
    Tk_PhotoImageBlock block;
    Tk_PhotoHandle photo = ruvexImageFindPhoto(interp, "ruvexPhotoChans", imgName);

    if (photo == nullptr) {
        return 0;
    }
    Tk_PhotoGetImage(photo, &block);
    return block.pixelSize;
}

int ruvexPhotoToVector(Tcl_Interp *interp, char *imgName, void *imgVec, int numChans,
                       float scale, float offset)
{
    Tk_PhotoImageBlock block;
    ruvex::ByteTable table;

    if (ruvexImageCheckVector(interp, "ruvexPhotoToVector", "imgVec", imgVec) != TCL_OK) {
        return TCL_ERROR;
    }
    Tk_PhotoHandle photo = ruvexImageFindPhoto(interp, "ruvexPhotoToVector", imgName);

    if (photo == nullptr) {
        return TCL_ERROR;
    }
    Tk_PhotoGetImage(photo, &block);
    // An empty photo counts as success, and imgVec is left as it was.
    if (block.width <= 0 || block.height <= 0 || block.pixelPtr == nullptr) {
        return TCL_OK;
    }

    const int pixelSize = block.pixelSize;
    // For a pixel size of 4, numChans 3 gives 3, while -1, 0 and 5 all give 4. n never exceeds
    // pixelSize, so the loops below stay inside each pixel.
    const int n = (numChans < 1 || numChans > pixelSize) ? pixelSize : numChans;
    const std::size_t rowBytes = static_cast<std::size_t>(block.width) * n;
    std::uint8_t *vec = static_cast<std::uint8_t *>(imgVec);

    buildByteTable(table, scale, offset);
    for (int y = 0; y < block.height; y++) {
        // Photo rows are pitch bytes apart, which need not equal width * pixelSize; vector rows
        // are packed and rowBytes apart.
        const std::uint8_t *src = block.pixelPtr + static_cast<std::size_t>(y) * block.pitch;
        // With height 3, photo row 0 lands in vector row 2 and photo row 2 in vector row 0.
        std::uint8_t *dst = vec + static_cast<std::size_t>(block.height - 1 - y) * rowBytes;

        if (n == pixelSize) {
            // Identity is judged from the finished table, not from the arguments: scale 1 with
            // offset 0.5 truncates back to the same bytes and also takes the memcpy.
            if (table.identity) {
                std::memcpy(dst, src, rowBytes);
            } else {
                ruvex::scaleBytes(src, dst, rowBytes, table, scale, offset);
            }
            continue;
        }
        // Some channels are dropped, so the two pointers advance differently: with pixelSize 4 and
        // n 3, the fourth byte of each photo pixel is skipped.
        for (int x = 0; x < block.width; x++, src += pixelSize, dst += n) {
            for (int c = 0; c < n; c++) {
                dst[c] = table.value[src[c]];
            }
        }
    }
    return TCL_OK;
}

int ruvexPhoto2Vector(Tcl_Interp *interp, char *imgName, void *imgVec)
{
    return ruvexPhotoToVector(interp, imgName, imgVec, -1, 1.0f, 0.0f);
}

namespace {

/* Both names of vector to photo; command names the one called. */
int vectorToPhoto(Tcl_Interp *interp, const char *command, void *imgVec, char const *photoName,
                  int width, int height, int numChans)
{
    Tk_PhotoImageBlock block;

    // Once these pass, width * numChans and the malloc size can be computed as size_t without a
    // negative value turning into a huge one.
    if (ruvexImageCheckNumChans(interp, command, numChans) != TCL_OK
            || ruvexImageCheckVector(interp, command, "imgVec", imgVec) != TCL_OK
            || ruvexImageCheckSize(interp, command, "width", width) != TCL_OK
            || ruvexImageCheckSize(interp, command, "height", height) != TCL_OK) {
        return TCL_ERROR;
    }
    Tk_PhotoHandle photo = ruvexImageFindPhoto(interp, command, photoName);
    if (photo == nullptr) {
        return TCL_ERROR;
    }
    // Putting blocks can enlarge a photo but does not shrink it, so the size has to be set
    // explicitly first.
    if (Tk_PhotoSetSize(interp, photo, width, height) != TCL_OK) {
        return TCL_ERROR;
    }

    const int P = (numChans == 2 || numChans == 4) ? 4 : 3;
    // The extra byte keeps the request above zero when width is 0; malloc(0) may return NULL,
    // which would look like running out of memory.
    std::unique_ptr<std::uint8_t, FreeDeleter> line(
        static_cast<std::uint8_t *>(std::malloc(static_cast<std::size_t>(width) * P + 1)));
    if (!line) {
        Tcl_AppendResult(interp, "cannot alloc scanline bufer for photo: ", photoName,
                         static_cast<char *>(nullptr));
        return TCL_ERROR;
    }

    block.pixelPtr = line.get();
    block.width = width;
    // The block describes a single row, and the same line buffer is refilled for each one, so no
    // second copy of the whole image is needed.
    block.height = 1;
    block.pitch = width * P;
    block.pixelSize = P;
    block.offset[0] = 0;
    block.offset[1] = 1;
    block.offset[2] = 2;
    block.offset[3] = P == 4 ? 3 : 0;    /* alpha at red's offset: opaque */

    const std::uint8_t *src = static_cast<const std::uint8_t *>(imgVec);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * numChans;
    // With height 3, i = 0 writes photo row 2 and i = 2 writes row 0. The width test keeps empty
    // rows from being sent to Tk.
    for (int i = 0; i < height && width > 0; i++, src += rowBytes) {
        expandRow(src, line.get(), width, numChans);
        /* The set rule: the photo holds the vector's pixels, not a blend
         * of them with what was there before. */
        if (Tk_PhotoPutBlock(interp, photo, &block, 0, height - 1 - i, width, 1,
                             TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
            // Rows already put stay in the resized photo; nothing is rolled back.
            return TCL_ERROR;
        }
    }
    return TCL_OK;
}

}  // namespace

int ruvexVectorToPhoto(Tcl_Interp *interp, void *imgVec, char const *photoName, int width,
                       int height, int numChans)
{
    return vectorToPhoto(interp, "ruvexVectorToPhoto", imgVec, photoName, width, height,
                         numChans);
}

int ruvexVector2Photo(Tcl_Interp *interp, void *imgVec, char const *photoName, int width,
                      int height, int numChans)
{
    return vectorToPhoto(interp, "ruvexVector2Photo", imgVec, photoName, width, height,
                         numChans);
}
