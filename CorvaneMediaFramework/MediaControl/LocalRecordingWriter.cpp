#include "LocalRecordingWriter.h"

namespace Corvane::Media {

LocalRecordingWriter::~LocalRecordingWriter() = default;

} // namespace Corvane::Media
