/* The server library was built for an older TLS library interface and looks this
   function up by name at run time; the current library only has it as a macro. */
#include <openssl/ssl.h>
#undef SSL_get_peer_certificate
X509 *SSL_get_peer_certificate(const SSL *s);
X509 *SSL_get_peer_certificate(const SSL *s) { return SSL_get1_peer_certificate(s); }
