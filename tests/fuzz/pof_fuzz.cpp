// libFuzzer target: the POF reader over arbitrary bytes.  A model it
// returns must keep every promise of a read model and survive the trip
// through both writers and readers.

#include "fuzz_scratch.h"
#include "model_check.h"
#include "model_formats.h"

#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    KEXmodel *model = kexParsePOF(data, size, "fuzz.pof");
    if (model == nullptr) {
        return 0;
    }
    std::string fault = modelcheck::brokenPromise(model);
    if (fault.empty()) {
        fault = modelcheck::roundTripFault(model, fuzzscratch::dir());
    }
    if (!fault.empty()) {
        fprintf(stderr, "POF model fault: %s\n", fault.c_str());
        abort();
    }
    kexDeleteModel(model);
    return 0;
}
