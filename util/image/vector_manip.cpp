/*
 * vector_manip.cpp --
 *
 *	Image vector copies and brightness changes.  The brightness change
 *	of a byte depends on the byte alone, so each call builds the
 *	256-entry table once and the loops only look bytes up.
 */

#include "vector_manip.h"

#include "image_bytes.h"
#include "image_checks.h"

#include <cstdint>
#include <cstring>

namespace {

/* width x height pixels; sizes are checked non-negative first. */
std::size_t pixelCount(int width, int height)
{
    // Both factors are widened before the product: 50000 x 50000 is 2500000000, too large for a
    // 32-bit int but fine in a 64-bit size_t.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Has to pass before pixelCount is used, since a negative int converted to size_t becomes an
// enormous count. When both sizes are negative, the message names width.
int checkSizes(Tcl_Interp *interp, const char *command, int width, int height)
{
    if (ruvexImageCheckSize(interp, command, "width", width) != TCL_OK
            || ruvexImageCheckSize(interp, command, "height", height) != TCL_OK) {
        return TCL_ERROR;
    }
    return TCL_OK;
}

/* Every stride-th byte from first, count times, through the table. */
void lookUp(std::uint8_t *first, std::size_t count, std::size_t stride,
            const ruvex::ByteTable &table)
{
    // With first at byte 2 and stride 4, this changes bytes 2, 6, 10 and so on, leaving the
    // channels between them alone.
    for (std::size_t k = 0; k < count; k++, first += stride) {
        *first = table.value[*first];
    }
}

/* Constant strides for the usual channel counts let the compiler unroll. */
template <int NS, int ND>
void copyChannelFixed(const std::uint8_t *src, std::uint8_t *dst, std::size_t n)
{
    // With NS 3 and ND 4, pixel 2 is read from src[6] and written to dst[8]. The offsets of the
    // chosen channels are already in the two pointers.
    for (std::size_t k = 0; k < n; k++) {
        dst[k * ND] = src[k * NS];
    }
}

using CopyChannelFn = void (*)(const std::uint8_t *, std::uint8_t *, std::size_t);

/* Indexed by [numSrcChans - 1][numDstChans - 1]. */
const CopyChannelFn copyChannelFixedTable[4][4] = {
    {copyChannelFixed<1, 1>, copyChannelFixed<1, 2>, copyChannelFixed<1, 3>, copyChannelFixed<1, 4>},
    {copyChannelFixed<2, 1>, copyChannelFixed<2, 2>, copyChannelFixed<2, 3>, copyChannelFixed<2, 4>},
    {copyChannelFixed<3, 1>, copyChannelFixed<3, 2>, copyChannelFixed<3, 3>, copyChannelFixed<3, 4>},
    {copyChannelFixed<4, 1>, copyChannelFixed<4, 2>, copyChannelFixed<4, 3>, copyChannelFixed<4, 4>},
};

// The same loop with strides known only at run time, for channel counts above 4, which have no
// entry in the table.
void copyChannelAny(const std::uint8_t *src, std::uint8_t *dst, std::size_t n, std::size_t ns,
                    std::size_t nd)
{
    for (std::size_t k = 0; k < n; k++) {
        dst[k * nd] = src[k * ns];
    }
}

}  // namespace

int ruvexVectorManipChannel(Tcl_Interp *interp, void *imgVector, int width, int height,
                            int numChans, int chanNum, float scale, float offset)
{
    static const char command[] = "ruvexVectorManipChannel";
    ruvex::ByteTable table;

    // numChans has no check of its own: no chanNum satisfies 0 <= chanNum < numChans when numChans
    // is 0 or less, so the last test refuses that too.
    if (ruvexImageCheckVector(interp, command, "imgVector", imgVector) != TCL_OK
            || checkSizes(interp, command, width, height) != TCL_OK
            || ruvexImageCheckChannel(interp, command, "chanNum", chanNum, numChans) != TCL_OK) {
        return TCL_ERROR;
    }

    // Costs 256 steps whatever the image size. With scale 2 and offset 10, 100 maps to 210, and
    // 200 would give 410 and is held at 255.
    buildByteTable(table, scale, offset);
    // When the table changes nothing, the vector is not written at all.
    if (!table.identity) {
        lookUp(static_cast<std::uint8_t *>(imgVector) + chanNum, pixelCount(width, height),
               static_cast<std::size_t>(numChans), table);
    }
    return TCL_OK;
}

int ruvexVectorManip(Tcl_Interp *interp, void *imgVector, int width, int height, int numChans,
                     float scale, float offset)
{
    static const char command[] = "ruvexVectorManip";
    ruvex::ByteTable table;

    // Here numChans may be 0, which makes the byte count 0 and the call a successful no-op.
    if (ruvexImageCheckVector(interp, command, "imgVector", imgVector) != TCL_OK
            || checkSizes(interp, command, width, height) != TCL_OK
            || ruvexImageCheckSize(interp, command, "numChans", numChans) != TCL_OK) {
        return TCL_ERROR;
    }

    buildByteTable(table, scale, offset);
    if (!table.identity) {
        std::uint8_t *bytes = static_cast<std::uint8_t *>(imgVector);
        // Every channel is treated alike, so pixel boundaries do not matter: a 4 x 2 image of 3
        // channels is one run of 24 bytes, changed in place. scale and offset go along with the
        // table because the vector path computes from them and uses the table only for the bytes
        // left after its last group of 32.
        ruvex::scaleBytes(bytes, bytes,
                          pixelCount(width, height) * static_cast<std::size_t>(numChans), table,
                          scale, offset);
    }
    return TCL_OK;
}

int ruvexVectorCopyChannel(Tcl_Interp *interp, void *srcVector, void *dstVector, int srcChan,
                           int dstChan, int width, int height, int numSrcChans,
                           int numDstChans)
{
    static const char command[] = "ruvexVectorCopyChannel";

    // The two channel checks also establish that both channel counts are at least 1, which the
    // table index below depends on: a count of 0 would index entry -1.
    if (ruvexImageCheckVector(interp, command, "srcVector", srcVector) != TCL_OK
            || ruvexImageCheckVector(interp, command, "dstVector", dstVector) != TCL_OK
            || checkSizes(interp, command, width, height) != TCL_OK
            || ruvexImageCheckChannel(interp, command, "srcChan", srcChan, numSrcChans) != TCL_OK
            || ruvexImageCheckChannel(interp, command, "dstChan", dstChan, numDstChans) != TCL_OK) {
        return TCL_ERROR;
    }

    // Each pointer starts at the chosen channel of pixel 0, so the copy loops need only the
    // strides.
    const std::uint8_t *src = static_cast<const std::uint8_t *>(srcVector) + srcChan;
    std::uint8_t *dst = static_cast<std::uint8_t *>(dstVector) + dstChan;
    const std::size_t n = pixelCount(width, height);

    // Both counts must fit the table: 3 to 4 channels uses entry [2][3], while 3 to 5 goes to the
    // general loop.
    if (numSrcChans <= 4 && numDstChans <= 4) {
        copyChannelFixedTable[numSrcChans - 1][numDstChans - 1](src, dst, n);
    } else {
        copyChannelAny(src, dst, n, static_cast<std::size_t>(numSrcChans),
                       static_cast<std::size_t>(numDstChans));
    }
    return TCL_OK;
}

int ruvexVectorCopy(Tcl_Interp *interp, void *srcVector, void *dstVector, int width, int height,
                    int numChans)
{
    static const char command[] = "ruvexVectorCopy";

    // The pointers are tested before the sizes, so a NULL vector is refused even when the image is
    // empty.
    if (ruvexImageCheckVector(interp, command, "srcVector", srcVector) != TCL_OK
            || ruvexImageCheckVector(interp, command, "dstVector", dstVector) != TCL_OK
            || checkSizes(interp, command, width, height) != TCL_OK
            || ruvexImageCheckSize(interp, command, "numChans", numChans) != TCL_OK) {
        return TCL_ERROR;
    }
    /* memmove: a vector copied onto an overlapping part of itself stays sound. */
    std::memmove(dstVector, srcVector,
                 pixelCount(width, height) * static_cast<std::size_t>(numChans));
    return TCL_OK;
}
