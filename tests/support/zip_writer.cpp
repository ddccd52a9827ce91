/*
 * Writes zip archives through libarchive so that tests can build archives holding any entry: each
 * ZipEntry becomes one header, in the order given, with its path stored exactly as written. Files
 * carry their bytes as data. Links carry their content as the symlink target. Folders carry no
 * data.
 */
#include "support/zip_writer.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <stdexcept>

namespace testing_support {

void write_zip(const std::filesystem::path& zip, const std::vector<ZipEntry>& entries) {
    archive* out = archive_write_new();
    archive_write_set_format_zip(out);
    // The zip format is chosen before the file is opened; if the file can't be opened, the error
    // names the path.
    if (archive_write_open_filename(out, zip.c_str()) != ARCHIVE_OK) throw std::runtime_error("cannot write " + zip.string());
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_copy_pathname(entry, e.path.c_str());
        switch (e.kind) {
            case ZipEntry::File:
                archive_entry_set_filetype(entry, AE_IFREG);
                // A regular file's size goes into the header before the header is written, so it
                // must equal the byte count written after it.
                archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
                break;
            case ZipEntry::Folder:
                archive_entry_set_filetype(entry, AE_IFDIR);
                break;
            case ZipEntry::Link:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_copy_symlink(entry, e.content.c_str());
                break;
        }
        // Folders always get 0755, whatever their mode says; files and links keep their own mode,
        // 0644 unless set.
        archive_entry_set_perm(entry, e.kind == ZipEntry::Folder ? 0755 : e.mode);
        archive_write_header(out, entry);
        // Only regular files are followed by data; a link's content went into its header as the
        // target.
        if (e.kind == ZipEntry::File) archive_write_data(out, e.content.data(), e.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
}

}  // namespace testing_support
