#pragma once

#include <QString>
#include <cstdint>

// Result codes of the platform layers. They keep the 32-bit values that the program's logs and
// messages print in hexadecimal (0x80070490 and so on), so a failure reads the same everywhere.
namespace plat {

using Result = std::int32_t;

constexpr Result kOk = 0;
constexpr Result kFalse = 1;
constexpr Result kNotImplemented = static_cast<Result>(0x80004001u);
constexpr Result kPointer = static_cast<Result>(0x80004003u);
constexpr Result kAbort = static_cast<Result>(0x80004004u);
constexpr Result kFail = static_cast<Result>(0x80004005u);
constexpr Result kUnexpected = static_cast<Result>(0x8000FFFFu);
constexpr Result kAccessDenied = static_cast<Result>(0x80070005u);
constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result kInvalidArg = static_cast<Result>(0x80070057u);
constexpr Result kNotFound = static_cast<Result>(0x80070490u);       // element not found
constexpr Result kFileNotFound = static_cast<Result>(0x80070002u);
constexpr Result kEndOfStream = static_cast<Result>(0xC00D3E84u);    // no more data
constexpr Result kTimeout = static_cast<Result>(0x800705B4u);
// Media layer: the decoder and media-type outcomes the readers tell apart.
constexpr Result kCodecNotFound = static_cast<Result>(0xC00D5212u);    // no decoder for the stream
constexpr Result kInvalidMediaType = static_cast<Result>(0xC00D36B4u); // decoder refused the type
constexpr Result kInvalidRequest = static_cast<Result>(0xC00D36B2u);   // not valid in this state

constexpr bool succeeded(Result r) { return r >= 0; }
constexpr bool failed(Result r) { return r < 0; }

// "0x80070490": the form in which results are logged.
QString resultText(Result r);

// A Linux errno turned into a result (0x8007xxxx like a Win32 error), for the layers that call
// the OS.
constexpr Result fromErrno(int err)
{
    return err == 0 ? kOk : static_cast<Result>(0x80070000u | (static_cast<unsigned>(err) & 0xFFFFu));
}

} // namespace plat
