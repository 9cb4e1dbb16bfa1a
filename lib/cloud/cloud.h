// The cloud library: the transport under the cloud features, the cloud translation clients, realtime cloud
// recognition and the cloud voice. It holds no global of its own and starts no thread but the realtime session's
// and the route table's one fetch ("tavro-boost-routes"), and has no lock beyond the agent's pool, the Vertex
// token cache, the realtime session's shared record and the cloud voice's state; every other call runs on the
// caller's thread.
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
//
// Realtime recognition over the Soniox protocol (realtime/), a session thread of its own beside the engine:
//
//   realtime/soniox_config.h   the session's settings and the start message
//   realtime/audio_block.h     the audio blocks the engine hands the session, on the session's timeline
//   realtime/caption_state.h   the caption state the session's thread and the engine's handle share: its
//                              recognised pieces and how far audio was sent, asked final, final and taken
//   realtime/soniox_results.h  the service's result messages read, stream positions mapped to the session's
//   realtime/soniox_session.h  the session's thread: connection, audio, finalize, renewal, back-off, health
//   realtime/sentence_end.h    sentence ends and abbreviation dots among the final pieces
//   realtime/realtime.h        the engine's handle: audio in, pieces, finalize wait, cut points; its starter
//
// The cloud voice (voice/), captions read aloud by a cloud speech-synthesis service on the caller's thread:
//
//   voice/voice_names.h    the per-language voices setting, a caption's language key, the voice name rule
//   voice/voice_token.h    the voice's grants from the maker's token service
//   voice/cloud_voice.h    CloudVoice and cloud_voice_speak: one context per caption, the rest after a failure
//   voice/voice_session.h  the steps on one connection: open, stream a caption, send, close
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
#include "cloud/realtime/audio_block.h"
#include "cloud/realtime/caption_state.h"
#include "cloud/realtime/realtime.h"
#include "cloud/realtime/sentence_end.h"
#include "cloud/realtime/soniox_config.h"
#include "cloud/realtime/soniox_results.h"
#include "cloud/realtime/soniox_session.h"
#include "cloud/stream.h"
#include "cloud/token_source.h"
#include "cloud/trust_roots.h"
#include "cloud/vertex_client.h"
#include "cloud/voice/cloud_voice.h"
#include "cloud/voice/voice_names.h"
#include "cloud/voice/voice_session.h"
#include "cloud/voice/voice_token.h"
#include "cloud/websocket.h"
