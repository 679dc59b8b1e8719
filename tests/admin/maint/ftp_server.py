# A loopback FTP server for the automatic update's tests: user "anna" with password "secret"
# on the folder given, explicit TLS on both connections when asked for.
#   ftp_server.py ROOT CERT KEY TLS   (prints "port N" once it listens)
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

root, cert, key, tls = sys.argv[1:5]
users = DummyAuthorizer()
users.add_user("anna", "secret", root, perm="elradfmw")
handler = TLS_FTPHandler if tls == "1" else FTPHandler
if tls == "1":
    handler.certfile = cert
    handler.keyfile = key
    handler.tls_control_required = True
    handler.tls_data_required = True
handler.authorizer = users
server = FTPServer(("127.0.0.1", 0), handler)
print("port", server.socket.getsockname()[1], flush=True)
server.serve_forever()
