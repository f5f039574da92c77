#pragma once

// The one check of every address, port, URL and subnet mask an operator
// types (device registration and the device list, IP setting, the e-mail
// server, the directory server, web pages). A field's text is taken as
// typed or refused as a whole: nothing here, and no field that uses it,
// shortens or repairs a text, so a connection never goes to an address
// other than the one on the screen.

#include <QString>
#include <QStringList>

namespace Corvane::AddressInput {

// Dotted IPv4 "a.b.c.d": four decimal numbers 0 to 255 without leading
// zeros (some resolvers read "010" as octal, so it is no address here).
bool IsIPv4(const QString& text);
// An IPv6 address literal, without brackets and without a zone.
bool IsIPv6(const QString& text);
// A host name: dot-separated labels of letters, digits and hyphens, each
// 1 to 63 characters and neither starting nor ending with a hyphen, 253
// characters at most (one trailing dot allowed). A name of digits and dots
// alone is none: it is an IPv4 address or a mistyped one ("300.1.1.1").
bool IsHostName(const QString& text);
// IPv4, IPv6 (with or without brackets) or a host name.
bool IsHost(const QString& text);
// A TCP or UDP port: 1 to 65535 in decimal digits.
bool IsPort(const QString& text);
// A subnet mask: dotted IPv4 whose bits are ones followed by zeros.
bool IsSubnetMask(const QString& text);
// An absolute URL "scheme://host[:port][/path][?query][#fragment]" with
// one of `schemes` (compared without letter case), a host IsHost accepts
// (IPv6 in brackets) and, when given, a port IsPort accepts. An account in
// the URL ("user@host") is refused: it would be stored and shown in the
// clear. With `asciiOnly` every character must be below 128.
bool IsUrl(const QString& text, const QStringList& schemes, bool asciiOnly = false);
// A device's address of the URL kind: a URL as above with "http" or
// "https", or the same without the scheme ("nvr.example.com:8080/x");
// ASCII only.
bool IsDeviceUrl(const QString& text);

} // namespace Corvane::AddressInput
