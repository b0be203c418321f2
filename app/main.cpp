#include <QApplication>
#include <curl/curl.h>

int main(int argc, char **argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QApplication app(argc, argv);
    const int rc = 0;
    curl_global_cleanup();
    return rc;
}
