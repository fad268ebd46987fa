#include "platform/engine/Log.h"

int main() {
    pb::Log::Info("Print Book");
    return 0;
}
