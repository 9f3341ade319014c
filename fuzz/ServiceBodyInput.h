#pragma once

#include <QtGlobal>

// How the request-body fuzz target reads its input: a first byte naming the body's kind, then
// the body. An upload carries its Content-Type on a first line. The target's service keeps one
// upload under uploadName, at the address the service would hand out on port.
namespace ServiceBodyInput {

constexpr char upload = 'u';
constexpr char taskForm = 'f';
constexpr char taskXml = 'x';

constexpr quint16 port = 47810;
constexpr const char *uploadName = "0123456789abcdef0123456789abcdef.jpg";

} // namespace ServiceBodyInput
