// The cloud library: the transport under the cloud features and the cloud translation clients. It holds no
// global of its own, and no lock beyond the agent's pool and the Vertex token cache; every call runs on the
// caller's thread, but for the route table's one fetch ("tavro-boost-routes").
//
//   cloud_url.h      the addresses of cloud services, read strictly; the port rule
//   header_bytes.h   the byte rules for header names and values (a key pasted with a line break fails here)
//   trust_roots.h    the embedded public web roots the program trusts, and test roots
//   json_text.h      what one valid JSON text is; compact and pretty-printed JSON with sorted keys
//   pcm16.h          float samples to and from 16-bit little-endian PCM
//   websocket.h      one websocket connection (ws, wss) with bounded opening, sends, reads and close
//   stream.h         the cloud stream: the authorised websocket of realtime services and its "stream: " texts
//   http_error.h     the failures of a cloud request
//   http_agent.h     the HTTPS agent with its shared pool of connections and its time-outs
//   cloud_request.h  JSON requests over HTTPS: headers, a JSON body, replies read whole or as they arrive
//
// The cloud translation clients, each call blocking its caller's thread:
//
//   generate_content.h   the generate request's body, the text of an answer, the types the two clients share
//   event_stream.h       a streamed answer read as server-sent events
//   gemini_client.h      the Gemini API with the user's key
//   token_source.h       the grants of the maker's token service, and the service's protocol
//   vertex_client.h      Vertex AI with those grants, kept in a cache its copies share
//   cloud_translators.h  the cloud translator of the translation library over either client; the failure word
//
// The route table the maker's service publishes:
//
//   boost_routes_fetch.h  its one fetch on a thread of its own, in place of the built-in routes
#pragma once

#include "cloud/boost_routes_fetch.h"
#include "cloud/cloud_request.h"
#include "cloud/cloud_translators.h"
#include "cloud/cloud_url.h"
#include "cloud/event_stream.h"
#include "cloud/gemini_client.h"
#include "cloud/generate_content.h"
#include "cloud/header_bytes.h"
#include "cloud/http_agent.h"
#include "cloud/http_error.h"
#include "cloud/json_text.h"
#include "cloud/pcm16.h"
#include "cloud/stream.h"
#include "cloud/token_source.h"
#include "cloud/trust_roots.h"
#include "cloud/vertex_client.h"
#include "cloud/websocket.h"
