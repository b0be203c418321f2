#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#ifdef KIVO_TEST_CURL
#include <curl/curl.h>
#endif

int main(int argc, char **argv)
{
#ifdef KIVO_TEST_CURL
    // Programs that send HTTP requests set libcurl up once, before any thread does.
    curl_global_init(CURL_GLOBAL_DEFAULT);
#endif
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
#ifdef KIVO_TEST_CURL
    curl_global_cleanup();
#endif
    return rc;
}
