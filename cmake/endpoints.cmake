# The service's six endpoints are fixed values of the build. The defaults point
# at the bundled simulated service (vesk-sim) on this machine.
set(VESK_LOGIN_ORIGIN   "https://localhost:18441" CACHE STRING "scheme and host of the login endpoint, no trailing slash")
set(VESK_WEB_ORIGIN     "https://localhost:18442" CACHE STRING "scheme and host of the web API endpoint, no trailing slash")
set(VESK_WEB_HOST       "localhost:18442"         CACHE STRING "host (optionally :port) of the web API endpoint, for POST")
set(VESK_PUSH_ORIGIN    "https://localhost:18443" CACHE STRING "scheme and host of the push endpoint, used in a Referer")
set(VESK_PUSH_HOST      "localhost:18443"         CACHE STRING "host (optionally :port) of the push endpoint, for POST")
set(VESK_SERVICE_DOMAIN "localhost"               CACHE STRING "the service's cookie domain")

function(vesk_endpoint_definitions target)
  target_compile_definitions(${target} PRIVATE
    VESK_DEFAULT_LOGIN_ORIGIN="${VESK_LOGIN_ORIGIN}"
    VESK_DEFAULT_WEB_ORIGIN="${VESK_WEB_ORIGIN}"
    VESK_DEFAULT_WEB_HOST="${VESK_WEB_HOST}"
    VESK_DEFAULT_PUSH_ORIGIN="${VESK_PUSH_ORIGIN}"
    VESK_DEFAULT_PUSH_HOST="${VESK_PUSH_HOST}"
    VESK_DEFAULT_SERVICE_DOMAIN="${VESK_SERVICE_DOMAIN}")
endfunction()
