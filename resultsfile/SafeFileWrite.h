// Writing a whole file so that a failure never leaves it emptied or
// half-written: a temporary file beside it is renamed over it at the end.
#pragma once

#include <string>
#include <string_view>

namespace sc {

// "ファイル '<fileName>' を書き込めません: <reason>", the message of a failed write.
std::string FileWriteErrorMessage(const std::string& fileName, std::string_view reason);

// Makes fileName hold exactly bytes. A regular or new file is replaced only
// once all bytes are on disk; a symbolic link stays a link and the file it
// names is replaced; an existing read-only file is refused; a device or FIFO
// is written in place. New files get mode 0666 less the umask, replaced ones
// keep their mode. Throws FileError naming fileName and the system's reason.
void WriteFileSafely(const std::string& fileName, std::string_view bytes);

} // namespace sc
