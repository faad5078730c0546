#pragma once

namespace vorlane {

// The publisher's web address: a bare host name that the shell turns into an
// http address because it starts with "www.". A reserved test domain, so it
// can never lead anyone to somebody else's site.
inline constexpr wchar_t kSiteAddress[] = L"www.vorlane.test";

} // namespace vorlane
