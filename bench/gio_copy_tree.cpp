// The GNOME peer of the copy benchmark: copies SRC into DEST/ the way `gio copy` copies one file (g_file_copy with
// its default flags, no progress), walking folders with a GFileEnumerator as GNOME's file manager does, since the
// `gio copy` of Debian 12 refuses folders.
//   gio_copy_tree SRC... DEST
// Exits 0 when every file and folder was copied.
#include <gio/gio.h>

#include <cstdio>

namespace {

gboolean copy_item(GFile* source, GFile* target);

gboolean copy_folder(GFile* source, GFile* target)
{
    GError* error = nullptr;
    if (!g_file_make_directory(target, nullptr, &error) && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_EXISTS)) {
        fprintf(stderr, "gio_copy_tree: %s\n", error->message);
        g_error_free(error);
        return FALSE;
    }
    g_clear_error(&error);
    GFileEnumerator* entries =
        g_file_enumerate_children(source, G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                  G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &error);
    if (!entries) {
        fprintf(stderr, "gio_copy_tree: %s\n", error->message);
        g_error_free(error);
        return FALSE;
    }
    gboolean ok = TRUE;
    for (;;) {
        GFileInfo* info = nullptr;
        GFile* child = nullptr;
        if (!g_file_enumerator_iterate(entries, &info, &child, nullptr, &error)) {
            fprintf(stderr, "gio_copy_tree: %s\n", error->message);
            g_clear_error(&error);
            ok = FALSE;
            break;
        }
        if (!info)
            break;
        GFile* childTarget = g_file_get_child(target, g_file_info_get_name(info));
        if (g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY)
            ok = copy_folder(child, childTarget) && ok;
        else
            ok = copy_item(child, childTarget) && ok;
        g_object_unref(childTarget);
    }
    g_object_unref(entries);
    return ok;
}

gboolean copy_item(GFile* source, GFile* target)
{
    if (g_file_query_file_type(source, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr) == G_FILE_TYPE_DIRECTORY)
        return copy_folder(source, target);
    GError* error = nullptr;
    if (!g_file_copy(source, target, G_FILE_COPY_NONE, nullptr, nullptr, nullptr, &error)) {
        fprintf(stderr, "gio_copy_tree: %s\n", error->message);
        g_error_free(error);
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: gio_copy_tree SRC... DEST\n");
        return 2;
    }
    GFile* destination = g_file_new_for_commandline_arg(argv[argc - 1]);
    gboolean ok = TRUE;
    for (int i = 1; i < argc - 1; ++i) {
        GFile* source = g_file_new_for_commandline_arg(argv[i]);
        char* name = g_file_get_basename(source);
        GFile* target = g_file_get_child(destination, name);
        ok = copy_item(source, target) && ok;
        g_object_unref(target);
        g_free(name);
        g_object_unref(source);
    }
    g_object_unref(destination);
    return ok ? 0 : 1;
}
