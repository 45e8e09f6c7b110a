#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace vobi::server {

// The service's files hold accounts, codes and uploads: they are made readable by the
// service's user only (files 0600, folders the service creates 0700).

// Creates the missing folders of `folder` with mode 0700; true when it exists afterwards.
bool MakePrivateFolders(const std::filesystem::path& folder);

// Makes sure `path` exists as a file of mode 0600 (an older, wider mode is narrowed).
bool MakePrivateFile(const std::filesystem::path& path);

// Opens a file for appending, created 0600 (an existing file is narrowed to 0600).
std::FILE* OpenPrivateForAppend(const std::filesystem::path& path);

// Writes a file of mode 0600 through a temporary file of its own in the same folder and
// renames it into place, so readers and concurrent writers never see half a file.
bool WritePrivateFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace vobi::server
