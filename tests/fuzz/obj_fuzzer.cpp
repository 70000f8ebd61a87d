// libFuzzer target: the OBJ reader with its material library.  An input
// is the OBJ text, optionally followed by a NUL byte and the text of the
// library, which is written next to it as m.mtl (the seeds name it with
// "mtllib m.mtl").  The reader takes the file in blocks of 1 to 64 bytes
// (chosen by the input's length), so words and lines straddle block
// boundaries.  A model the reader returns must keep every promise of a
// read model and survive the trip through SAB and POF.

#include "fuzz_scratch.h"
#include "model_check.h"
#include "obj_reader.h"

#include <stdint.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t *split = static_cast<const uint8_t *>(memchr(data, 0, size));
    size_t objSize = split != nullptr ? size_t(split - data) : size;
    std::string obj = fuzzscratch::put("m.obj", data, objSize);
    if (split != nullptr) {
        fuzzscratch::put("m.mtl", split + 1, size - objSize - 1);
    } else {
        unlink((fuzzscratch::dir() + "/m.mtl").c_str());
    }

    KEXmodel *model = kexReadOBJBlocks(obj.c_str(), 1 + size % 64);
    if (model == nullptr) {
        return 0;
    }
    std::string fault = modelcheck::brokenPromise(model);
    if (fault.empty()) {
        fault = modelcheck::roundTripFault(model, fuzzscratch::dir());
    }
    if (!fault.empty()) {
        fprintf(stderr, "OBJ model fault: %s\n", fault.c_str());
        abort();
    }
    kexDeleteModel(model);
    return 0;
}
