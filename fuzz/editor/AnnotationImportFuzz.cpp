#include "AnnotationImportCheck.h"
#include "FuzzHome.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pictavo::fuzz::isolateHome("pictavo-annotation-import-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return pictavo::fuzz::checkAnnotationImport(data, size);
}
