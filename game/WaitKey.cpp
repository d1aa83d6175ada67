#include "WaitKey.h"

#include "Services.h"

void WaitKey() {
    while (ReadKey().empty()) {
    }
}
