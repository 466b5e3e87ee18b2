// Must not compile: a codec file is the kit's own; the layers above reach it through the tables
// (engine/kit/CodecTable.h).
#include "engine/kit/JpegCodec.h"
