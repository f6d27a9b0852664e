#pragma once

#include <string>
#include <string_view>

namespace kl {

// Design note: the persisted-file codec.
// A persisted data asset is stored as its JSON text wrapped as one string in the MS-NRBF
// stream format (the .NET binary serialisation stream), so a file is exactly:
//   00 | 01 00 00 00 | FF FF FF FF | 01 00 00 00 | 00 00 00 00   SerializationHeaderRecord
//   06 | 01 00 00 00 | n (7-bit groups, low first, 1..5 bytes) | n bytes of UTF-8 JSON
//   0B                                                          MessageEnd
// 23 + k + n bytes for a k-byte length. The reader accepts exactly what the writer writes and
// nothing else: the fixed bytes as above, the length in its shortest form, the text running to
// the byte before the end record and no byte after it. So decoding then encoding gives back the
// same bytes, which the fuzz target checks. The codec knows nothing of JSON or of assets; it is
// total over any input (no allocation larger than the input, no read past its end).

/// The file bytes holding `text` as one string.
std::string encodePersistedFile(std::string_view text);

/// The string held by a persisted file's bytes. False with `error` (what and at which byte
/// offset) for any other byte layout; `text` is then left as it was.
bool decodePersistedFile(std::string_view bytes, std::string& text, std::string& error);

}  // namespace kl
